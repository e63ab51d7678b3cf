/*
 * Starts the command line with CreateProcessW, asks for a hidden window and lets go of the process
 * at once.
 */
#include "platform/os/Processo.h"

#include <windows.h>

#include <vector>

bool IniciarProcessoOculto(const std::u16string &linhaDeComando, const std::u16string &pasta)
{
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    // wShowWindow is ignored unless this flag is set.
    inicio.dwFlags = STARTF_USESHOWWINDOW;
    inicio.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION processo{};
    // CreateProcessW may write into the command line: it gets a copy of its own.
    std::vector<wchar_t> linha(linhaDeComando.begin(), linhaDeComando.end());
    // The iterators copy the characters without a terminator, which CreateProcessW needs.
    linha.push_back(L'\0');
    const std::wstring atual(pasta.begin(), pasta.end());
    if (!CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, 0, nullptr, atual.c_str(), &inicio, &processo))
        return false;
    // Closing these handles does not end the process; keeping them would leak two on each call.
    CloseHandle(processo.hProcess);
    CloseHandle(processo.hThread);
    return true;
}
