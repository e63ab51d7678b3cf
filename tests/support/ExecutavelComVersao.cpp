/*
 * Produces the bytes of a file that carries the given version numbers. On Windows it builds a
 * version resource by hand, writes it into a temporary copy of a small program and reads the copy
 * back; elsewhere it puts the version block between filler bytes.
 */
#include "tests/support/ExecutavelComVersao.h"

#include "platform/os/VersaoArquivo.h"

#ifdef _WIN32
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <windows.h>

QByteArray ExecutavelComVersao(std::uint32_t ms, std::uint32_t ls, qsizetype tamanhoDaParteFixa)
{
    if (tamanhoDaParteFixa < 0)
        tamanhoDaParteFixa = sizeof(VS_FIXEDFILEINFO);
    VS_FIXEDFILEINFO fixa{};
    fixa.dwSignature = VS_FFI_SIGNATURE;
    fixa.dwStrucVersion = VS_FFI_STRUCVERSION;
    fixa.dwFileVersionMS = fixa.dwProductVersionMS = ms;
    fixa.dwFileVersionLS = fixa.dwProductVersionLS = ls;
    fixa.dwFileOS = VOS_NT_WINDOWS32;
    fixa.dwFileType = VFT_APP;
    const QByteArray chave(reinterpret_cast<const char *>(u"VS_VERSION_INFO"), 32); // with its NUL
    // Three 16-bit words: the total length and the length of the fixed part, both filled in below,
    // and the type, where 0 means binary.
    QByteArray bloco(6, '\0');
    // Header and key take 6 + 32 = 38 bytes; two zeros bring the fixed part to 40, the multiple of
    // four the format asks for.
    bloco += chave + QByteArray(2, '\0') + QByteArray(reinterpret_cast<const char *>(&fixa), tamanhoDaParteFixa);
    const auto palavra = [&](int onde, qsizetype valor) { qToLittleEndian(quint16(valor), bloco.data() + onde); };
    palavra(0, bloco.size());
    palavra(2, tamanhoDaParteFixa);

    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("versao.exe"));
    if (!QFile::copy(QStringLiteral(TAVOLUNE_PROGRAMA_PEQUENO), caminho))
        return {};
    // QFile::copy also copies the permissions, and a read-only copy could not be updated.
    QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner);
    const auto *nome = reinterpret_cast<const wchar_t *>(caminho.utf16());
    HANDLE recursos = BeginUpdateResourceW(nome, FALSE);
    if (recursos == nullptr
        || !UpdateResourceW(recursos, RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                            bloco.data(), DWORD(bloco.size()))
        || !EndUpdateResourceW(recursos, FALSE))
        return {};
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}
#else
QByteArray ExecutavelComVersao(std::uint32_t ms, std::uint32_t ls)
{
    // The literal is split because `E` would be read as another hex digit.
    return QByteArray("\x7f"
                      "ELF",
                      4)
        + QByteArray(5000, '\x01') + BytesDoBlocoDeVersao(ms, ls) + QByteArray(300, '\x02');
}
#endif
