#pragma once

#include <cstdint>

// The program's single-instance lock, held from a successful Adquirir until
// the object ends. The entry makes one for the whole run, so the lock lasts
// as long as the process.
class InstanciaUnica final
{
public:
    InstanciaUnica() = default;
    ~InstanciaUnica();
    InstanciaUnica(const InstanciaUnica &) = delete;
    InstanciaUnica &operator=(const InstanciaUnica &) = delete;

    // Takes the lock. False when another instance holds it, or when it cannot
    // be taken at all; true when this object holds it, now or already.
    bool Adquirir();

private:
    // The held lock: a file descriptor on Linux, the mutex's handle on
    // Windows; -1 while none is held.
    std::intptr_t m_trava = -1;
};
