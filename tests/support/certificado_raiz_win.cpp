// Adds a PEM certificate to the current user's root store, or removes it:
// Wine's Schannel trusts that store but takes no CA given in code.
//   certificado_raiz adicionar|remover ARQUIVO.pem
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "adicionar") != 0 && std::strcmp(argv[1], "remover") != 0)) {
        std::fputs("uso: certificado_raiz adicionar|remover ARQUIVO.pem\n", stderr);
        return 2;
    }
    std::ifstream arquivo(argv[2], std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
    DWORD tamanho = 0;
    if (pem.empty() || !CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &tamanho, nullptr, nullptr)) {
        std::fprintf(stderr, "certificado ilegível: %s\n", argv[2]);
        return 1;
    }
    std::vector<BYTE> der(tamanho);
    CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &tamanho, nullptr, nullptr);

    HCERTSTORE raiz = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (raiz == nullptr) {
        std::fprintf(stderr, "armazém Root indisponível (%lu)\n", GetLastError());
        return 1;
    }
    bool ok = false;
    if (argv[1][0] == 'a') {
        ok = CertAddEncodedCertificateToStore(raiz, X509_ASN_ENCODING, der.data(), tamanho, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    } else {
        PCCERT_CONTEXT procurado = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), tamanho);
        PCCERT_CONTEXT achado = procurado == nullptr ? nullptr
            : CertFindCertificateInStore(raiz, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, procurado, nullptr);
        ok = achado == nullptr || CertDeleteCertificateFromStore(achado); // deleting frees the context
        if (procurado != nullptr)
            CertFreeCertificateContext(procurado);
    }
    if (!ok)
        std::fprintf(stderr, "%s falhou (%lu)\n", argv[1], GetLastError());
    CertCloseStore(raiz, 0);
    return ok ? 0 : 1;
}
