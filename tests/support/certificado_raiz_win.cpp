// Adds a PEM certificate to the current user's root store: Wine's TLS stacks
// trust that store. The certificate is removed again by deleting its registry
// key (named by its SHA-1 hash), which Wine's store API does not do lastingly.
//   certificado_raiz ARQUIVO.pem
// windows.h must come first.
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("uso: certificado_raiz ARQUIVO.pem\n", stderr);
        return 2;
    }
    std::ifstream arquivo(argv[1], std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
    DWORD tamanho = 0;
    if (pem.empty()
        || !CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &tamanho, nullptr, nullptr)) {
        std::fprintf(stderr, "certificado ilegível: %s\n", argv[1]);
        return 1;
    }
    std::vector<BYTE> der(tamanho);
    CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &tamanho, nullptr, nullptr);

    HCERTSTORE raiz = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    const bool ok = raiz != nullptr
        && CertAddEncodedCertificateToStore(raiz, X509_ASN_ENCODING, der.data(), tamanho, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (!ok)
        std::fprintf(stderr, "o certificado não entrou no armazém Root (%lu)\n", GetLastError());
    if (raiz != nullptr)
        CertCloseStore(raiz, 0);
    return ok ? 0 : 1;
}
