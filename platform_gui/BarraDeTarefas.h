#pragma once

#include <QtGui/qwindowdefs.h>

#include <memory>

// The progress on the taskbar button of a window, as Windows shows a
// download's (ITaskbarList3), so that it can be followed from another window.
// Elsewhere nothing is shown.
class BarraDeTarefas
{
public:
    virtual ~BarraDeTarefas() = default;
    // The share done, 0 to 100; paused while the transfer waits to go on.
    virtual void Andamento(WId janela, int posicao, bool pausado) = 0;
    // The share last shown, marked as failed.
    virtual void Erro(WId janela) = 0;
    // No progress on the button.
    virtual void Limpar(WId janela) = 0;
};

std::unique_ptr<BarraDeTarefas> CriarBarraDeTarefas();
