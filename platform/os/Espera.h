#pragma once

#include <QEventLoop>

// How the thread waits for what its events bring (a socket, a timer): the
// thread's events run meanwhile, user input held back, so that the window
// paints and its timers fire; the places where that lets other handlers run
// are listed beside the task table (app/Tarefa.h). The network's waits and
// the clock's go through here.
class Espera final
{
public:
    // Runs the events until Acordar(), or returns at once when it was called
    // since the last wait. False when the application is ending, which ends
    // every wait and lets no new one run.
    bool Aguardar();
    void Acordar();

private:
    QEventLoop m_laco;
    bool m_acordada = false;
};
