#include "platform/os/ScriptDoSistema.h"

#include "platform/Erro.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

InterpretadorDoSistema InterpretadorDesteSistema()
{
    return {InterpretadorDoSistema::Tipo::Sh, 0, qint64(getpid())};
}

void PrepararProgramaNovo(const QString &novo, const QString &atual)
{
    // Set here, before the swap: a mode changed after it would leave a moment
    // in which the program's file cannot be run.
    if (!QFile::setPermissions(novo, QFile::permissions(atual)))
        throw ErroPlataforma(QStringLiteral("não foi possível dar ao arquivo baixado %1 as permissões de %2")
                                 .arg(QDir::toNativeSeparators(novo), QDir::toNativeSeparators(atual)));
}
