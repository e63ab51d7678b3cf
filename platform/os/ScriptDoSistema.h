#pragma once

#include <QString>

// The command interpreter that runs the self-update script on this system,
// and what a script for it must know of the running program.
struct InterpretadorDoSistema
{
    enum class Tipo {
        Cmd, // Windows' command interpreter, which reads the script in the console's code page
        Sh,  // a POSIX shell, which ends the old program by its process id
    };
    Tipo tipo = Tipo::Sh;
    unsigned paginaDeCodigo = 0; // Cmd: the console's (OEM) code page
    qint64 idDoProcesso = 0;     // Sh: this program's process

    bool operator==(const InterpretadorDoSistema &) const = default;
};

InterpretadorDoSistema InterpretadorDesteSistema();

// Gives the downloaded program at `novo`, before it takes the place of the
// one at `atual`, what it needs to run there as that one did: on POSIX
// systems its mode (the owner's, group's and others' permissions); on
// Windows nothing, a file's rights coming from its folder. ErroPlataforma
// when it cannot.
void PrepararProgramaNovo(const QString &novo, const QString &atual);
