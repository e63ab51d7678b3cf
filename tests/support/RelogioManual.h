#pragma once

#include "platform/os/Relogio.h"

#include <QList>

// A clock for tests: its time moves and its timers tick when the test says
// so, and a pause returns at once, recorded.
class RelogioManual final : public Relogio
{
public:
    class Manual;

    std::unique_ptr<Temporizador> CriarTemporizador(int intervaloMs, std::function<void()> aoTique) override;
    void Dormir(int milissegundos) override { dormidos.append(milissegundos); }
    // Returns at once, recorded, the time moved on by the wait.
    void Esperar(int milissegundos) override
    {
        esperas.append(milissegundos);
        Avancar(milissegundos);
    }
    qint64 AgoraMs() const override { return m_agora; }

    // Ticks once every timer that is on, as if its interval had passed.
    void Tique();
    // Ticks every timer, also those switched off: the tick that was already
    // waiting in the queue when its timer stopped.
    void TiqueJaNaFila();
    // Moves the time on, ticking each timer that is on whenever its interval ends on the way.
    void Avancar(qint64 milissegundos);
    // The intervals of the timers that are on.
    QList<int> Ligados() const;

    QList<int> dormidos; // every pause asked for, in milliseconds
    QList<int> esperas;  // every wait asked for, in milliseconds

private:
    friend class Manual;
    void Tiques(bool tambemDesligados);
    QList<Manual *> m_temporizadores;
    qint64 m_agora = 0;
};
