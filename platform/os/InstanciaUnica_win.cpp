#include "InstanciaUnica.h"

#include <windows.h>

bool AdquirirInstanciaUnica()
{
    static bool adquirida = false; // this process already holds it
    if (adquirida)
        return true;
    // No namespace prefix: the mutex lives in the session's local namespace.
    // A taken lock's handle is never closed; Windows closes it when the process ends.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Tavolune.InstanciaUnica.8c41e2");
    if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        // A refused caller's handle would keep the mutex alive after its owner ends.
        CloseHandle(mutex);
        return false;
    }
    adquirida = mutex != nullptr;
    return adquirida;
}
