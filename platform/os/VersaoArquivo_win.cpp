/*
 * Reads a file's fixed version numbers through the Win32 version functions, reporting unreadable
 * version data apart from a file for which no data size can be had.
 */
#include "platform/os/VersaoArquivo.h"

#include <windows.h>

#include <vector>

VersaoDoArquivo LerVersaoDoArquivo(const QString &caminho)
{
    const auto *nome = reinterpret_cast<const wchar_t *>(caminho.utf16());
    DWORD descartado = 0;
    const DWORD tamanho = GetFileVersionInfoSizeW(nome, &descartado);
    if (tamanho == 0)
        return {};
    std::vector<unsigned char> dados(tamanho);
    if (!GetFileVersionInfoW(nome, 0, tamanho, dados.data()))
        return {VersaoDoArquivo::Estado::Ilegivel};
    // Points into dados, so it is valid only while that buffer lives.
    VS_FIXEDFILEINFO *fixa = nullptr;
    UINT tamanhoFixa = 0;
    // A fixed part shorter than the structure would be read past its end.
    if (!VerQueryValueW(dados.data(), L"\\", reinterpret_cast<void **>(&fixa), &tamanhoFixa) || fixa == nullptr
        || tamanhoFixa < sizeof(VS_FIXEDFILEINFO))
        return {VersaoDoArquivo::Estado::Ilegivel};
    return {VersaoDoArquivo::Estado::Lida, fixa->dwFileVersionMS, fixa->dwFileVersionLS};
}
