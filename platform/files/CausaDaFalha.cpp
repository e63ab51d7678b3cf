/*
 * Turns an errno into a Portuguese sentence a user can act on, and builds the exception thrown
 * when a file cannot be made. The sentence starts small and ends without a full stop, because it
 * is set after a colon in a longer message, here and in GravacaoSegura.
 */
#include "platform/files/CausaDaFalha.h"

#include "platform/Erro.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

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
    // AbrirArquivoProprio answers with these two when a link or a file with other names stands in
    // the place and may not be removed.
    case ELOOP:
    case EMLINK: return QStringLiteral("no lugar do arquivo há um atalho para outro lugar, e o programa não grava através dele");
    case EFBIG: return QStringLiteral("o arquivo passa do tamanho que o sistema permite na pasta %1").arg(mostrada);
    case EBUSY: return QStringLiteral("o arquivo está aberto em outro programa");
    case ENAMETOOLONG: return QStringLiteral("o caminho é longo demais para o sistema");
    // A code not listed above, EIO for one, keeps its number in the message, so that such failures
    // can still be told apart.
    default: return QStringLiteral("o sistema recusou a gravação em %1 (erro %2)").arg(mostrada).arg(erro);
    }
}

void FalharAoCriarArquivo(int erro, const QString &caminho)
{
    // Both texts go into one arg call, so a path that holds "%2" is not taken for a placeholder.
    throw ErroPlataforma(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                             .arg(QDir::toNativeSeparators(caminho), CausaDaFalha(erro, QFileInfo(caminho).absolutePath())));
}
