#include "ScriptDoSistema.h"

#include "PaginaDeCodigo.h"

InterpretadorDoSistema InterpretadorDesteSistema()
{
    return {InterpretadorDoSistema::Tipo::Cmd, PaginaDeCodigoOem(), 0};
}

void PrepararProgramaNovo(const QString &, const QString &) {}
