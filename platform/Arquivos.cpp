/*
 * Checks for files and creates folders through Qt, reporting failure by return value.
 */
#include "Arquivos.h"

#include <QDir>
#include <QFileInfo>

bool ArquivoExiste(const QString &caminho)
{
    return QFileInfo(caminho).isFile();
}

bool CriarPasta(const QString &caminho)
{
    return QFileInfo(caminho).isDir() || QDir().mkpath(caminho);
}
