#include "Arquivos.h"

#include "Erro.h"
#include "GravacaoSegura.h"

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

void GravarArquivo(const QString &caminho, const QByteArray &dados)
{
    GravacaoSegura gravacao(caminho);
    try {
        gravacao.Abrir();
        gravacao.Escrever(dados);
        gravacao.Concluir();
    } catch (const ErroPlataforma &) {
        throw ErroPlataforma(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(caminho), gravacao.Motivo()));
    }
}
