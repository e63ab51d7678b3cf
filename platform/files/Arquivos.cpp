#include "platform/files/Arquivos.h"

#include "platform/Erro.h"
#include "platform/files/CausaDaFalha.h"
#include "platform/files/GravacaoNoDisco.h"
#include "platform/files/GravacaoSegura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <system_error>

bool ArquivoExiste(const QString &caminho)
{
    return QFileInfo(caminho).isFile();
}

bool ApagarArquivo(const QString &caminho)
{
    // A file that was already missing counts as deleted.
    return QFile::remove(caminho) || !QFileInfo::exists(caminho);
}

void CriarPasta(const QString &caminho)
{
    if (QFileInfo(caminho).isDir())
        return;
    // The deepest part of the path that is there is where the creation is
    // refused, and the folder the user must look at.
    QString existente = QDir::cleanPath(QFileInfo(caminho).absoluteFilePath());
    // Climbs until something exists: with only "/a" present, "/a/b/c" goes to "/a/b" and then
    // "/a". The second test ends the loop at a root, whose parent is itself.
    while (!QFileInfo::exists(existente) && existente != QFileInfo(existente).path())
        existente = QFileInfo(existente).path();
    std::error_code erro;
    // A plain file in the way is reported as such without attempting the creation.
    if (!QFileInfo(existente).isDir())
        erro = std::make_error_code(std::errc::not_a_directory);
    else
        std::filesystem::create_directories(CaminhoDoSistema(caminho.toStdU16String()), erro);
    if (erro) {
        // On Windows the code holds a system number; its default condition maps it to the errno
        // value the switch expects, such as access denied (5) to EACCES.
        throw ErroPlataforma(QStringLiteral("Não foi possível criar a pasta %1: %2")
                                 .arg(QDir::toNativeSeparators(caminho), CausaDaFalha(erro.default_error_condition().value(), existente)));
    }
}

void GravarArquivo(const QString &caminho, const QByteArray &dados)
{
    // Declared outside the try block so that the handler can still ask it for the reason.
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
