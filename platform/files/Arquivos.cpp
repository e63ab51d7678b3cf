#include "Arquivos.h"

#include "Erro.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool ArquivoExiste(const QString &caminho)
{
    return QFileInfo(caminho).isFile();
}

bool CriarPasta(const QString &caminho)
{
    return QFileInfo(caminho).isDir() || QDir().mkpath(caminho);
}

void GravarArquivo(const QString &caminho, const QByteArray &dados)
{
    QSaveFile arquivo(caminho);
    arquivo.setDirectWriteFallback(false);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados) != dados.size() || !arquivo.commit())
        throw ErroPlataforma(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
}
