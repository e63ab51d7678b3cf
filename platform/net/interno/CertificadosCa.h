#pragma once

#include "SoNoCliente.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

struct x509_store_st;

// The certificate authorities a client trusts: the system's, plus those of an
// extra PEM file. Parsing a bundle costs more than many a request, so it
// happens once per client: the store that the TLS library builds for the
// client's first connection is kept and handed to every later one.
class CertificadosDoCliente final
{
public:
    // ErroPlataforma when `arquivoCa` is given but holds no certificate.
    explicit CertificadosDoCliente(const QString &arquivoCa);
    ~CertificadosDoCliente();
    CertificadosDoCliente(const CertificadosDoCliente &) = delete;
    CertificadosDoCliente &operator=(const CertificadosDoCliente &) = delete;

    // The trust settings of a request about to start on `easy`.
    void Aplicar(CURL *easy) const;
    // From libcurl's TLS context callback, once libcurl has set the context up.
    void NoContexto(void *contextoTls);

private:
    QByteArray m_pem; // the system's CAs and the extra ones; empty for libcurl's own
    x509_store_st *m_guardado = nullptr;
};
