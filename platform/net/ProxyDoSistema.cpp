#include "ProxyDoSistema.h"

#include <QNetworkProxyFactory>

ProxyParaLibcurl ProxyDoSistema(const QUrl &endereco)
{
    ProxyParaLibcurl proxy;
    const QNetworkProxy escolhido = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(endereco)).value(0);
    if (escolhido.type() != QNetworkProxy::HttpProxy && escolhido.type() != QNetworkProxy::HttpCachingProxy
        && escolhido.type() != QNetworkProxy::Socks5Proxy)
        return proxy;
    QUrl enderecoDoProxy;
    enderecoDoProxy.setScheme(escolhido.type() == QNetworkProxy::Socks5Proxy ? QStringLiteral("socks5h") : QStringLiteral("http"));
    enderecoDoProxy.setHost(escolhido.hostName());
    enderecoDoProxy.setPort(escolhido.port());
    proxy.endereco = enderecoDoProxy.toEncoded();
    proxy.host = escolhido.hostName();
    proxy.usuario = escolhido.user().toUtf8();
    proxy.senha = escolhido.password().toUtf8();
    return proxy;
}
