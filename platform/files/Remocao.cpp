/*
 * Deletes a file, counting one that was already gone as success.
 */
#include "Remocao.h"

#include <QFile>
#include <QFileInfo>

bool ApagarArquivo(const QString &caminho)
{
    return QFile::remove(caminho) || !QFileInfo::exists(caminho);
}
