#pragma once

#include <QString>

// What the window is busy with. Transfers handle pending events, so a click
// or a tick can arrive in the middle of one: one task runs at a time.
enum class Tarefa { Nenhuma, AtualizandoCatalogo, Baixando, AtualizandoPrograma };

// Empty when `nova` may start while `emAndamento` runs; otherwise the
// message that tells the user why it does not.
QString RecusaDaTarefa(Tarefa emAndamento, Tarefa nova);
