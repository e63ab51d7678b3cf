#include "CertificadosCa.h"

#include "platform/Erro.h"

#include <QFile>

#ifdef TAVOLUNE_TLS_OPENSSL
#include <openssl/ssl.h>
#endif

CertificadosDoCliente::CertificadosDoCliente(const QString &arquivoCa)
{
    if (arquivoCa.isEmpty())
        return;
    // The extra certificates join the system's, in one bundle held in memory.
    QFile extras(arquivoCa);
    const QByteArray pem = extras.open(QIODevice::ReadOnly) ? extras.readAll() : QByteArray();
    if (!pem.contains("-----BEGIN CERTIFICATE-----"))
        throw ErroPlataforma(QStringLiteral("Nenhum certificado pôde ser lido de %1").arg(arquivoCa));
    CURL *consulta = curl_easy_init();
    char *padrao = nullptr;
    if (consulta)
        curl_easy_getinfo(consulta, CURLINFO_CAINFO, &padrao);
    if (padrao) {
        QFile sistema(QFile::decodeName(padrao));
        if (sistema.open(QIODevice::ReadOnly))
            m_pem = sistema.readAll() + '\n';
    }
    curl_easy_cleanup(consulta);
    m_pem += pem;
}

CertificadosDoCliente::~CertificadosDoCliente()
{
#ifdef TAVOLUNE_TLS_OPENSSL
    X509_STORE_free(m_guardado);
#endif
}

void CertificadosDoCliente::Aplicar(CURL *e) const
{
    if (m_guardado) {
        // Nothing for libcurl to load: the kept store comes in through the context callback.
        curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(e, CURLOPT_PROXY_CAINFO, nullptr);
        curl_easy_setopt(e, CURLOPT_PROXY_CAPATH, nullptr);
        return;
    }
    // A proxy spoken to over TLS is checked against the same authorities.
    if (!m_pem.isEmpty()) {
        curl_blob blob{const_cast<char *>(m_pem.constData()), size_t(m_pem.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
        curl_easy_setopt(e, CURLOPT_PROXY_CAINFO_BLOB, &blob);
    }
#ifdef Q_OS_WIN
    curl_easy_setopt(e, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
    curl_easy_setopt(e, CURLOPT_PROXY_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
#endif
}

void CertificadosDoCliente::NoContexto([[maybe_unused]] void *contextoTls)
{
#ifdef TAVOLUNE_TLS_OPENSSL
    auto *contexto = static_cast<SSL_CTX *>(contextoTls);
    if (m_guardado) {
        SSL_CTX_set1_cert_store(contexto, m_guardado);
        return;
    }
    // libcurl has filled this context's store (the system's CAs, the extra
    // ones, on Windows its root store) before calling back.
    X509_STORE *store = SSL_CTX_get_cert_store(contexto);
    if (store && X509_STORE_up_ref(store) == 1)
        m_guardado = store;
#endif
}
