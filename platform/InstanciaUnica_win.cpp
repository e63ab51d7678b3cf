#include "InstanciaUnica.h"

#include <windows.h>

bool AdquirirInstanciaUnica()
{
    // No namespace prefix: the mutex lives in the session's local namespace.
    // The handle is never closed; Windows closes it when the process ends.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Tavolune.InstanciaUnica.8c41e2");
    const DWORD erro = GetLastError();
    return mutex != nullptr && erro != ERROR_ALREADY_EXISTS;
}
