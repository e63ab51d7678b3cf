/*
 * Names the command interpreter with its OEM page; no process id is needed.
 */
#include "platform/os/ScriptDoSistema.h"

#include "platform/os/PaginaDeCodigo.h"

InterpretadorDoSistema InterpretadorDesteSistema()
{
    return {InterpretadorDoSistema::Tipo::Cmd, PaginaDeCodigoOem(), 0};
}

void PrepararProgramaNovo(const QString &, const QString &) {}
