#pragma once

#include <string>

// Starts a command line as a new process, with no window and no terminal,
// with `pasta` as its current folder, and returns at once without waiting
// for it. False when the process could not be started.
// Windows: CreateProcessW runs the command line. Elsewhere /bin/sh -c runs
// it, in a session of its own, so that it outlives this program.
bool IniciarProcessoOculto(const std::u16string &linhaDeComando, const std::u16string &pasta);
