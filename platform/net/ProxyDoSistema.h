#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The system's proxy for an address, as libcurl takes it.
struct ProxyParaLibcurl
{
    QByteArray endereco; // scheme://host:port; empty for a direct connection
    QString host;        // for messages
    QByteArray usuario;
    QByteArray senha;
};
ProxyParaLibcurl ProxyDoSistema(const QUrl &endereco);
