#include "GravacaoSegura.h"

#include "Erro.h"
#include "GravacaoNoDisco.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Each stretch this long goes to the disk while the next one is written.
constexpr qint64 Trecho = 8 * 1024 * 1024;

std::filesystem::path CaminhoDoSistema(const QString &caminho)
{
    return std::filesystem::path(QDir::toNativeSeparators(caminho).toStdU16String());
}

} // namespace

GravacaoSegura::GravacaoSegura(QString destino, Modo modo) : m_destino(std::move(destino)), m_modo(modo) {}

GravacaoSegura::~GravacaoSegura()
{
    Descartar();
}

void GravacaoSegura::Abrir()
{
    const QString mostrado = QDir::toNativeSeparators(m_destino);
    if (QFileInfo(m_destino).isDir()) {
        m_motivo = QStringLiteral("existe uma pasta com esse nome");
        throw ErroPlataforma(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(mostrado, m_motivo));
    }
    auto temporario = std::make_unique<QTemporaryFile>(m_destino + QStringLiteral(".XXXXXX"));
    temporario->setAutoRemove(false); // removed here, by name, once it is certain not to be the file
    if (temporario->open()) {
        m_caminho = temporario->fileName();
        m_arquivo = std::move(temporario);
        return;
    }
    m_motivo = temporario->errorString();
    if (m_modo == Modo::DiretoSeNaoHaTroca && QFileInfo(m_destino).isFile()) {
        auto direto = std::make_unique<QFile>(m_destino);
        if (direto->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_arquivo = std::move(direto);
            m_caminho = m_destino;
            m_direto = true;
            return;
        }
        m_motivo = direto->errorString();
    }
    throw ErroPlataforma(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(mostrado, m_motivo));
}

void GravacaoSegura::FalharAoGravar(const QString &motivo)
{
    m_motivo = motivo;
    throw ErroPlataforma(QStringLiteral("Falha ao gravar %1: %2").arg(QDir::toNativeSeparators(m_destino), motivo));
}

void GravacaoSegura::Escrever(QByteArrayView bloco)
{
    // Flushed at once: a write the disk refuses must fail here, not later.
    if (m_arquivo->write(bloco.data(), bloco.size()) != bloco.size() || !m_arquivo->flush())
        FalharAoGravar(m_arquivo->errorString());
    m_gravados += bloco.size();
    if (m_gravados - m_inicioDoTrecho >= Trecho) {
        EnviarTrechoAoDisco(m_arquivo->handle(), m_inicioDoTrecho, m_gravados - m_inicioDoTrecho, m_inicioDoAnterior);
        m_inicioDoAnterior = m_inicioDoTrecho;
        m_inicioDoTrecho = m_gravados;
    }
}

void GravacaoSegura::Recomecar()
{
    if (!m_arquivo->resize(0) || !m_arquivo->seek(0))
        FalharAoGravar(m_arquivo->errorString());
    m_gravados = 0;
    m_inicioDoTrecho = 0;
    m_inicioDoAnterior = -1;
}

void GravacaoSegura::Concluir(const std::function<void(const QString &)> &conferir)
{
    if (!m_arquivo->flush())
        FalharAoGravar(m_arquivo->errorString());
    if (!GravarNoDisco(m_arquivo->handle()))
        FalharAoGravar(qt_error_string());
    if (m_arquivo->size() != m_gravados)
        FalharAoGravar(QStringLiteral("o disco guardou %1 bytes dos %2 recebidos").arg(m_arquivo->size()).arg(m_gravados));
    if (conferir)
        conferir(m_caminho);
    // A temporary file's close() keeps its handle open; only its end lets
    // go of it, and Windows neither renames nor removes an open file.
    m_arquivo.reset();
    if (!m_direto && !SubstituirArquivo(CaminhoDoSistema(m_caminho), CaminhoDoSistema(m_destino)))
        FalharAoGravar(qt_error_string());
    m_concluido = true;
    const qint64 noDisco = QFileInfo(m_destino).size();
    if (noDisco != m_gravados)
        FalharAoGravar(QStringLiteral("o disco guardou %1 bytes dos %2 recebidos").arg(noDisco).arg(m_gravados));
}

void GravacaoSegura::Descartar()
{
    if (m_caminho.isEmpty() || m_concluido)
        return;
    m_arquivo.reset();
    if (!m_direto)
        QFile::remove(m_caminho);
}
