#include "platform/files/Arquivos.h"

#include "platform/Erro.h"
#include "platform/files/GravacaoNoDisco.h"
#include "platform/files/GravacaoSegura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <system_error>

bool ArquivoExiste(const QString &caminho)
{
    return QFileInfo(caminho).isFile();
}

bool ApagarArquivo(const QString &caminho)
{
    return QFile::remove(caminho) || !QFileInfo::exists(caminho);
}

QString CausaDaFalha(int erro, const QString &pasta)
{
    const QString mostrada = QDir::toNativeSeparators(pasta);
    switch (erro) {
    case EACCES:
    case EPERM:
        return QStringLiteral("não há permissão para gravar na pasta %1. Mova o programa para uma pasta sua, como Documentos, "
                              "e tente de novo")
            .arg(mostrada);
    case EROFS: return QStringLiteral("a pasta %1 está numa mídia somente leitura").arg(mostrada);
    case ENOSPC: return QStringLiteral("não há espaço livre no disco da pasta %1").arg(mostrada);
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("a cota de disco da pasta %1 acabou").arg(mostrada);
#endif
    case ENOENT: return QStringLiteral("a pasta %1 não existe").arg(mostrada);
    case ENOTDIR:
    case EEXIST: return QStringLiteral("existe um arquivo com o nome %1 no lugar de uma pasta").arg(mostrada);
    case EISDIR: return QStringLiteral("existe uma pasta com esse nome");
    case ELOOP:
    case EMLINK: return QStringLiteral("no lugar do arquivo há um atalho para outro lugar, e o programa não grava através dele");
    case EFBIG: return QStringLiteral("o arquivo passa do tamanho que o sistema permite na pasta %1").arg(mostrada);
    case EBUSY: return QStringLiteral("o arquivo está aberto em outro programa");
    case ENAMETOOLONG: return QStringLiteral("o caminho é longo demais para o sistema");
    default: return QStringLiteral("o sistema recusou a gravação em %1 (erro %2)").arg(mostrada).arg(erro);
    }
}

void FalharAoCriarArquivo(int erro, const QString &caminho)
{
    throw ErroPlataforma(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                             .arg(QDir::toNativeSeparators(caminho), CausaDaFalha(erro, QFileInfo(caminho).absolutePath())));
}

void CriarPasta(const QString &caminho)
{
    if (QFileInfo(caminho).isDir())
        return;
    // The deepest part of the path that is there is where the creation is
    // refused, and the folder the user must look at.
    QString existente = QDir::cleanPath(QFileInfo(caminho).absoluteFilePath());
    while (!QFileInfo::exists(existente) && existente != QFileInfo(existente).path())
        existente = QFileInfo(existente).path();
    std::error_code erro;
    if (!QFileInfo(existente).isDir())
        erro = std::make_error_code(std::errc::not_a_directory);
    else
        std::filesystem::create_directories(CaminhoDoSistema(caminho.toStdU16String()), erro);
    if (erro) {
        throw ErroPlataforma(QStringLiteral("Não foi possível criar a pasta %1: %2")
                                 .arg(QDir::toNativeSeparators(caminho), CausaDaFalha(erro.default_error_condition().value(), existente)));
    }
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
