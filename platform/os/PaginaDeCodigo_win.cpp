/*
 * Encodes UTF-16 text with the Windows API in two passes, one to measure and one to write, and
 * gives nothing as soon as a character would be lost. For example, "ã" fits page 850 but makes
 * page 437 return nothing.
 */
#include "platform/os/PaginaDeCodigo.h"

#include <windows.h>

std::optional<std::string> CodificarNaPagina(std::u16string_view texto, unsigned pagina)
{
    // WideCharToMultiByte returns 0 for a zero length, which would look like a failure below.
    if (texto.empty())
        return std::string();
    const auto *origem = reinterpret_cast<const wchar_t *>(texto.data());
    const int tamanho = static_cast<int>(texto.size());
    // UTF-8 and GB18030 hold every character but take neither the best-fit
    // flag nor the used-default report; they refuse broken surrogates instead.
    const bool semPadrao = pagina == CP_UTF8 || pagina == 54936;
    // Without the no-best-fit flag, a look-alike letter would be written and not reported as a
    // default.
    const DWORD opcoes = semPadrao ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usouPadrao = FALSE;
    BOOL *relatorio = semPadrao ? nullptr : &usouPadrao;
    const int necessario = WideCharToMultiByte(pagina, opcoes, origem, tamanho, nullptr, 0, nullptr, relatorio);
    if (necessario <= 0 || usouPadrao)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(necessario), '\0');
    if (WideCharToMultiByte(pagina, opcoes, origem, tamanho, bytes.data(), necessario, nullptr, relatorio) != necessario || usouPadrao)
        return std::nullopt;
    return bytes;
}

unsigned PaginaDeCodigoOem()
{
    return GetOEMCP();
}
