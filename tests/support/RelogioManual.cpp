/*
 * Runs timers on a time that moves only when the test asks. Each timer enters itself in the
 * clock's list when built and leaves it when destroyed, so the clock must outlive its timers.
 * Callbacks run inside the call that ticks them, and a tick by hand leaves due times alone.
 */
#include "tests/support/RelogioManual.h"

class RelogioManual::Manual final : public Temporizador
{
public:
    Manual(RelogioManual &relogio, int intervaloMs, std::function<void()> aoTique)
        : m_relogio(relogio), intervaloMs(intervaloMs), aoTique(std::move(aoTique))
    {
        m_relogio.m_temporizadores.append(this);
    }
    ~Manual() override { m_relogio.m_temporizadores.removeOne(this); }
    void Ligar() override
    {
        ligado = true;
        proximo = m_relogio.m_agora + intervaloMs;
    }
    void Desligar() override { ligado = false; }

    RelogioManual &m_relogio;
    const int intervaloMs;
    const std::function<void()> aoTique;
    bool ligado = false;
    qint64 proximo = 0; // the time of its next tick while on
};

std::unique_ptr<Temporizador> RelogioManual::CriarTemporizador(int intervaloMs, std::function<void()> aoTique)
{
    return std::make_unique<Manual>(*this, intervaloMs, std::move(aoTique));
}

void RelogioManual::Tique()
{
    Tiques(false);
}

void RelogioManual::TiqueJaNaFila()
{
    Tiques(true);
}

void RelogioManual::Tiques(bool tambemDesligados)
{
    const QList<Manual *> temporizadores = m_temporizadores; // a tick may make or drop timers
    for (Manual *t : temporizadores) {
        // The copy may hold timers that an earlier callback destroyed, so the live list is asked
        // before the pointer is followed.
        if (m_temporizadores.contains(t) && (t->ligado || tambemDesligados))
            t->aoTique();
    }
}

void RelogioManual::Avancar(qint64 milissegundos)
{
    const qint64 fim = m_agora + milissegundos;
    for (;;) {
        // The next tick due on the way, earliest first; a tick may make or drop timers.
        Manual *proximo = nullptr;
        for (Manual *t : std::as_const(m_temporizadores)) {
            if (t->ligado && t->proximo <= fim && (!proximo || t->proximo < proximo->proximo))
                proximo = t;
        }
        if (!proximo)
            break;
        m_agora = std::max(m_agora, proximo->proximo);
        // Moved on before the callback, so a Ligar made there has the last word; the minimum of 1
        // keeps a zero interval from looping forever. With an interval of 100, Avancar(250) from 0
        // ticks at 100 and 200.
        proximo->proximo += std::max(1, proximo->intervaloMs);
        proximo->aoTique();
    }
    m_agora = fim;
}

QList<int> RelogioManual::Ligados() const
{
    QList<int> intervalos;
    for (const Manual *t : m_temporizadores) {
        if (t->ligado)
            intervalos.append(t->intervaloMs);
    }
    return intervalos;
}
