#include "platform/os/InstanciaUnica.h"

#include <windows.h>

InstanciaUnica::~InstanciaUnica()
{
    if (m_trava != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_trava));
}

bool InstanciaUnica::Adquirir()
{
    if (m_trava != -1)
        return true;
    // No namespace prefix: the mutex lives in the session's local namespace.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Tavolune.InstanciaUnica.8c41e2");
    if (mutex == nullptr)
        return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // A refused caller's handle would keep the mutex alive after its owner ends.
        CloseHandle(mutex);
        return false;
    }
    m_trava = reinterpret_cast<std::intptr_t>(mutex);
    return true;
}
