/*
 * Makes the keys and certificates of the test servers with OpenSSL and hands them over as Qt
 * objects. Emitir creates one key and its certificate, adds the extensions through Extensao,
 * signs, and converts both by way of PEM. DoProcesso calls it for the CA first, keeps the CA's
 * OpenSSL objects while they sign the others, then frees them and writes the CA to a file. The set
 * is built on first use and shared by the whole process.
 */
#include "tests/support/Certificados.h"

#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

struct Par
{
    QSslCertificate certificado;
    QSslKey chave;
};

template<typename F>
QByteArray ParaPem(F escrever)
{
    BIO *bio = BIO_new(BIO_s_mem());
    escrever(bio);
    char *dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio, &dados);
    // Copied before BIO_free, because `dados` points into the buffer of the BIO.
    QByteArray pem(dados, tamanho);
    BIO_free(bio);
    return pem;
}

void Extensao(X509 *certificado, X509 *emissor, int nid, const char *valor)
{
    X509V3_CTX contexto;
    X509V3_set_ctx_nodb(&contexto);
    X509V3_set_ctx(&contexto, emissor, certificado, nullptr, nullptr, 0);
    X509_EXTENSION *extensao = X509V3_EXT_conf_nid(nullptr, &contexto, nid, valor);
    if (!extensao)
        throw std::runtime_error("extensão X509");
    // The certificate stores a copy, so the extension is still ours to free.
    X509_add_ext(certificado, extensao, -1);
    X509_EXTENSION_free(extensao);
}

struct Validade
{
    long inicio = -3600; // seconds from now
    long fim = 7 * 24 * 3600;
};

// Signs a certificate for `nome` with `chaveDoEmissor` (itself when null).
Par Emitir(const char *nome, bool autoridade, X509 *emissor, EVP_PKEY *chaveDoEmissor, X509 **saida, EVP_PKEY **chaveSaida,
           Validade validade = {}, const char *nomes = "IP:127.0.0.1,DNS:localhost")
{
    EVP_PKEY *chave = EVP_EC_gen("P-256");
    X509 *certificado = X509_new();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificado, 2);
    static long serie = 1;
    // The counter keeps apart certificates made within the same second.
    ASN1_INTEGER_set(X509_get_serialNumber(certificado), ++serie + long(time(nullptr)));
    X509_gmtime_adj(X509_getm_notBefore(certificado), validade.inicio);
    X509_gmtime_adj(X509_getm_notAfter(certificado), validade.fim);
    X509_set_pubkey(certificado, chave);
    X509_NAME *sujeito = X509_get_subject_name(certificado);
    X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(nome), -1, -1, 0);
    X509 *quemAssina = emissor ? emissor : certificado;
    X509_set_issuer_name(certificado, X509_get_subject_name(quemAssina));
    if (autoridade) {
        Extensao(certificado, quemAssina, NID_basic_constraints, "critical,CA:TRUE");
        Extensao(certificado, quemAssina, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        Extensao(certificado, quemAssina, NID_basic_constraints, "critical,CA:FALSE");
        Extensao(certificado, quemAssina, NID_subject_alt_name, nomes);
        Extensao(certificado, quemAssina, NID_ext_key_usage, "serverAuth");
    }
    // `hash` is computed from the certificate's public key, so the key must already be set.
    Extensao(certificado, quemAssina, NID_subject_key_identifier, "hash");
    // Signed last, since the signature covers all the fields and extensions set above.
    X509_sign(certificado, chaveDoEmissor ? chaveDoEmissor : chave, EVP_sha256());

    Par par;
    par.certificado = QSslCertificate(ParaPem([&](BIO *b) { PEM_write_bio_X509(b, certificado); }), QSsl::Pem);
    par.chave =
        QSslKey(ParaPem([&](BIO *b) { PEM_write_bio_PrivateKey(b, chave, nullptr, nullptr, 0, nullptr, nullptr); }), QSsl::Ec, QSsl::Pem);
    // With `saida` given, both objects pass to the caller, who must free them, and `chaveSaida`
    // must be given too.
    if (saida) {
        *saida = certificado;
        *chaveSaida = chave;
    } else {
        X509_free(certificado);
        EVP_PKEY_free(chave);
    }
    return par;
}

} // namespace

const Certificados &Certificados::DoProcesso()
{
    // Static, so the folder and the ca.pem in it last until the process ends.
    static QTemporaryDir pasta;
    static const Certificados certificados = [] {
        Certificados c;
        X509 *ca = nullptr;
        EVP_PKEY *chaveCa = nullptr;
        c.ca = Emitir("Tavolune Test CA", true, nullptr, nullptr, &ca, &chaveCa).certificado;
        const Par servidor = Emitir("127.0.0.1", false, ca, chaveCa, nullptr, nullptr);
        c.servidor = servidor.certificado;
        c.chaveDoServidor = servidor.chave;
        const Par proprio = Emitir("127.0.0.1", false, nullptr, nullptr, nullptr, nullptr);
        c.autoAssinado = proprio.certificado;
        c.chaveAutoAssinada = proprio.chave;
        // Valid from 30 days ago until one day ago. Issuer and name are right, so the date is the
        // one reason to refuse it.
        const Par vencido = Emitir("127.0.0.1", false, ca, chaveCa, nullptr, nullptr, {-30 * 24 * 3600, -24 * 3600});
        c.vencido = vencido.certificado;
        c.chaveVencida = vencido.chave;
        const Par outro = Emitir("outro.exemplo", false, ca, chaveCa, nullptr, nullptr, {}, "DNS:outro.exemplo");
        c.outroNome = outro.certificado;
        c.chaveOutroNome = outro.chave;
        X509_free(ca);
        EVP_PKEY_free(chaveCa);
        c.arquivoCa = pasta.filePath(QStringLiteral("ca.pem"));
        QFile arquivo(c.arquivoCa);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(c.ca.toPem()) < 0)
            throw std::runtime_error("não foi possível gravar ca.pem");
        return c;
    }();
    return certificados;
}
