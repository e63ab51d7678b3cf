/*
 * Waits in a nested event loop until a wake-up, remembered by flag.
 */
#include "platform/os/Espera.h"

#include <utility>

bool Espera::Aguardar()
{
    if (!m_acordada)
        m_laco.exec(QEventLoop::ExcludeUserInputEvents);
    return std::exchange(m_acordada, false);
}

void Espera::Acordar()
{
    // Set because quit() does nothing while no loop runs.
    m_acordada = true;
    m_laco.quit();
}
