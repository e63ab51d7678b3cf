/*
 * Runs the clock on Qt: ticks arrive as timer events on the thread that made the timer, so a sleep
 * there holds them back.
 */
#include "platform/os/Relogio.h"

#include "platform/os/Espera.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

class TemporizadorDoSistema final : public Temporizador
{
public:
    TemporizadorDoSistema(int intervaloMs, std::function<void()> aoTique)
    {
        m_timer.setInterval(intervaloMs);
        // With the timer as context, the connection ends with it: `aoTique` gets no tick once this
        // object is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(aoTique));
    }
    // Called while already on, it starts the interval over.
    void Ligar() override { m_timer.start(); }
    void Desligar() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

class RelogioReal final : public Relogio
{
public:
    RelogioReal() { m_inicio.start(); }
    std::unique_ptr<Temporizador> CriarTemporizador(int intervaloMs, std::function<void()> aoTique) override
    {
        return std::make_unique<TemporizadorDoSistema>(intervaloMs, std::move(aoTique));
    }
    void Dormir(int milissegundos) override { QThread::msleep(static_cast<unsigned long>(milissegundos)); }
    void Esperar(int milissegundos) override
    {
        // Declared before the timer, so destroyed after it: the timer's callback holds a reference
        // to it.
        Espera espera;
        QTimer fim;
        fim.setSingleShot(true);
        QObject::connect(&fim, &QTimer::timeout, &fim, [&espera] { espera.Acordar(); });
        fim.start(milissegundos);
        espera.Aguardar();
    }
    qint64 AgoraMs() const override { return m_inicio.elapsed(); }

private:
    // Counts from this object's creation, so readings of two clocks cannot be compared.
    QElapsedTimer m_inicio;
};

} // namespace

std::unique_ptr<Relogio> CriarRelogioDoSistema()
{
    return std::make_unique<RelogioReal>();
}
