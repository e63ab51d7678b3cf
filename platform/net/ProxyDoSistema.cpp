/*
 * Asks Qt for the system's proxy for an address and rewrites the answer in libcurl's terms.
 * Outside Windows, when Qt names no proxy it can use, the environment is searched for one reached
 * over TLS. An empty result means a direct connection.
 */
#include "ProxyDoSistema.h"

#include <QNetworkProxyFactory>

ProxyParaLibcurl ProxyDoSistema(const QUrl &endereco)
{
    ProxyParaLibcurl proxy;
    // value(0) on an empty list gives a default proxy, whose type fails the test below and so
    // counts as none.
    const QNetworkProxy escolhido = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(endereco)).value(0);
    if (escolhido.type() != QNetworkProxy::HttpProxy && escolhido.type() != QNetworkProxy::HttpCachingProxy
        && escolhido.type() != QNetworkProxy::Socks5Proxy) {
#ifndef Q_OS_WIN
        // The first of these that is set is the one Qt read.
        for (const char *variavel : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            const QByteArray valor = qgetenv(variavel);
            if (valor.isEmpty())
                continue;
            const QUrl doAmbiente = QUrl::fromEncoded(valor);
            if (doAmbiente.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
                // Passed on whole, so a user and password written in it stay there, and `usuario`
                // and `senha` remain empty.
                proxy.endereco = valor;
                proxy.host = doAmbiente.host();
                proxy.https = true;
                // A no_proxy that is set but empty still wins over NO_PROXY.
                proxy.excecoes = qEnvironmentVariableIsSet("no_proxy") ? qgetenv("no_proxy") : qgetenv("NO_PROXY");
            }
            break;
        }
#endif
        return proxy;
    }
    QUrl enderecoDoProxy;
    // The "h" in socks5h makes the proxy look up the host name, so that name need not resolve on
    // this computer.
    enderecoDoProxy.setScheme(escolhido.type() == QNetworkProxy::Socks5Proxy ? QStringLiteral("socks5h") : QStringLiteral("http"));
    enderecoDoProxy.setHost(escolhido.hostName());
    enderecoDoProxy.setPort(escolhido.port());
    proxy.endereco = enderecoDoProxy.toEncoded();
    proxy.host = escolhido.hostName();
    proxy.usuario = escolhido.user().toUtf8();
    proxy.senha = escolhido.password().toUtf8();
    return proxy;
}
