#pragma once

#include "SoNoCliente.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The system's proxy for an address, as libcurl takes it. Qt knows no proxy
// reached over TLS and reports none for it; such a proxy of the environment
// (https_proxy=https://…) goes to libcurl, which speaks it, so that a company
// proxy is never bypassed without a word.
struct ProxyParaLibcurl
{
    QByteArray endereco; // scheme://host:port; empty for a direct connection
    QString host;        // for messages
    bool https = false;  // spoken to over TLS
    QByteArray excecoes; // hosts reached directly, as no_proxy lists them (libcurl applies them)
    QByteArray usuario;
    QByteArray senha;
};
ProxyParaLibcurl ProxyDoSistema(const QUrl &endereco);
