#pragma once

#include <QString>

// Other handlers of the window can run inside one that works, at these
// places and no others:
//  - a workflow's progress: the download's after every block it receives,
//    the catalogue update's after every list it adds. The window handles
//    every pending event there, user input included (ProcessarEventosPendentes);
//  - the waits for the network and the clock's wait before a download's
//    continuation (platform/os/Espera): timers fire and the window paints,
//    user input waits;
//  - every modal box (Dialogs): the window takes no input, its timers fire.
// So a click or a tick can arrive in the middle of a task; the table below
// decides which task may start then.

// What the window is busy with: one task runs at a time.
enum class Tarefa { Nenhuma, AtualizandoCatalogo, Baixando, AtualizandoPrograma };

// Empty when `nova` may start while `emAndamento` runs; otherwise the
// message that tells the user why it does not.
QString RecusaDaTarefa(Tarefa emAndamento, Tarefa nova);

// Handles every pending event once, user input included: the one place
// where the window lets other handlers run inside the one it is in.
void ProcessarEventosPendentes();
