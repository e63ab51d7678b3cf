#include "InstanciaUnica.h"

#include <windows.h>

bool AdquirirInstanciaUnica()
{
    static bool adquirida = false; // this process already holds it
    if (adquirida)
        return true;
    // No namespace prefix: the mutex lives in the session's local namespace.
    // The handle is never closed; Windows closes it when the process ends.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Tavolune.InstanciaUnica.8c41e2");
    const DWORD erro = GetLastError();
    adquirida = mutex != nullptr && erro != ERROR_ALREADY_EXISTS;
    return adquirida;
}
