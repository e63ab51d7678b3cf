#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// A repeating timer, stopped until switched on.
class Temporizador
{
public:
    virtual ~Temporizador() = default;
    virtual void Ligar() = 0;
    virtual void Desligar() = 0;
};

// The handlers' timers and pauses, behind one seam so that tests run a tick
// or a pause at once instead of waiting on the wall clock.
class Relogio
{
public:
    virtual ~Relogio() = default;
    // While on, the timer calls `aoTique` every `intervaloMs`.
    virtual std::unique_ptr<Temporizador> CriarTemporizador(int intervaloMs, std::function<void()> aoTique) = 0;
    // Pauses the calling thread: nothing is painted or handled meanwhile.
    virtual void Dormir(int milissegundos) = 0;
    // Waits while the thread's events go on, user input held back (Espera):
    // the window keeps painting.
    virtual void Esperar(int milissegundos) = 0;
    // Milliseconds on a clock that only moves forward; only differences mean something.
    virtual qint64 AgoraMs() const = 0;
};

// Event-loop timers and real sleeps.
std::unique_ptr<Relogio> CriarRelogioDoSistema();
