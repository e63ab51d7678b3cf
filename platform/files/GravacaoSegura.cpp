/*
 * Writes a body to a working file and swaps it into place when it proves whole. One of the two
 * openers must succeed before Escrever(), Recomecar() or Concluir(), since these use m_arquivo
 * unchecked. Each block adds to m_gravados, the count that the size checks at the end rely on,
 * while two offsets mark the stretches being sent to the disk. Failures raise through one path
 * that also keeps the reason, and the destructor then decides whether the working file stays.
 */
#include "platform/files/GravacaoSegura.h"

#include "platform/Erro.h"
#include "platform/files/Arquivos.h"
#include "platform/files/GravacaoNoDisco.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <iterator>

namespace {

// Each stretch this long goes to the disk while the next one is written.
constexpr qint64 Trecho = 8 * 1024 * 1024;

// Six letters and digits for a temporary name that no other writer has.
QString SufixoAleatorio()
{
    static constexpr char16_t Letras[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString sufixo(6, Qt::Uninitialized);
    // std::size counts the closing null of the literal, 63 in all; less one, bounded(62) draws 0
    // to 61, so the null is never picked.
    for (QChar &c : sufixo)
        c = QChar(Letras[QRandomGenerator::global()->bounded(int(std::size(Letras)) - 1)]);
    return sufixo;
}

} // namespace

GravacaoSegura::GravacaoSegura(QString destino, Modo modo) : m_destino(std::move(destino)), m_modo(modo) {}

GravacaoSegura::~GravacaoSegura()
{
    Descartar();
}

void GravacaoSegura::Abrir()
{
    // Stands as the reason when the destination is a folder: the block below is then skipped, and
    // so is the direct rewrite.
    int erro = EISDIR;
    if (!QFileInfo(m_destino).isDir()) {
        for (int tentativa = 0; tentativa < 100; ++tentativa) {
            const QString caminho = m_destino + u'.' + SufixoAleatorio();
            const int descritor = CriarArquivoNovo(CaminhoDoSistema(caminho.toStdU16String()));
            if (descritor >= 0) {
                m_arquivo = std::make_unique<QFile>(caminho);
                m_arquivo->open(descritor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
                m_caminho = caminho;
                return;
            }
            erro = errno;
            // Only a name clash is worth another draw; a missing folder or a denied permission
            // would fail the same way again.
            if (erro != EEXIST)
                break;
        }
    }
    // Reached when no temporary file could be made. Truncating drops the old content at once, so
    // this needs the caller's consent through the mode, and a file that already exists.
    if (erro != EISDIR && m_modo == Modo::DiretoSeNaoHaTroca && QFileInfo(m_destino).isFile()) {
        auto direto = std::make_unique<QFile>(m_destino);
        if (direto->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_arquivo = std::move(direto);
            m_caminho = m_destino;
            m_direto = true;
            return;
        }
    }
    m_motivo = CausaDaFalha(erro, QFileInfo(m_destino).absolutePath());
    throw ErroPlataforma(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(QDir::toNativeSeparators(m_destino), m_motivo));
}

void GravacaoSegura::AbrirParcial(const QString &parcial, qint64 manter)
{
    const bool pasta = QFileInfo(m_destino).isDir();
    const int descritor = pasta ? -1 : AbrirOuCriarArquivo(CaminhoDoSistema(parcial.toStdU16String()));
    // errno is saved here because the calls that build the message may change it.
    const int erro = pasta ? EISDIR : errno;
    if (descritor < 0) {
        m_motivo = CausaDaFalha(erro, QFileInfo(m_destino).absolutePath());
        throw ErroPlataforma(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(QDir::toNativeSeparators(m_destino), m_motivo));
    }
    m_arquivo = std::make_unique<QFile>(parcial);
    m_arquivo->open(descritor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
    m_caminho = parcial;
    // Cuts off whatever a former try left past `manter`, so that new bytes follow directly after
    // the part being kept.
    if (!m_arquivo->resize(manter) || !m_arquivo->seek(manter))
        FalharAoGravar(m_arquivo->errorString());
    // The kept bytes count as written: after keeping 100 and receiving 50, Gravados() is 150, and
    // the `total` given to Concluir() must be the whole file's size.
    m_gravados = manter;
    m_inicioDoTrecho = manter;
}

void GravacaoSegura::Manter()
{
    // Set before the flush, so the partial file is kept even when flushing it fails.
    m_manter = true;
    // What was written reaches the disk before anything claims it.
    if (m_arquivo && m_arquivo->flush() && GravarNoDisco(m_arquivo->handle()) && aoFicarNoDisco)
        aoFicarNoDisco(m_gravados);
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
    // With 1 MiB blocks, the eighth sends 0-8 MiB and reports nothing, as no stretch came before.
    // The sixteenth sends 8-16 MiB, waits for 0-8 MiB and reports 8 MiB, the start of the stretch
    // just sent.
    if (m_gravados - m_inicioDoTrecho >= Trecho) {
        EnviarTrechoAoDisco(m_arquivo->handle(), m_inicioDoTrecho, m_gravados - m_inicioDoTrecho, m_inicioDoAnterior);
        if (m_inicioDoAnterior >= 0 && aoFicarNoDisco)
            aoFicarNoDisco(m_inicioDoTrecho);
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
    // Back to no earlier stretch: an old offset would make the next send wait on, and report,
    // bytes that were just dropped.
    m_inicioDoAnterior = -1;
}

void GravacaoSegura::Concluir(const std::function<void(const QString &)> &conferir, qint64 total)
{
    // Checked first, so a short body is refused before the cost of a flush and long before the old
    // file is touched.
    if (total >= 0 && m_gravados != total)
        FalharAoGravar(QStringLiteral("chegaram %1 bytes dos %2 do arquivo").arg(m_gravados).arg(total));
    if (!m_arquivo->flush())
        FalharAoGravar(m_arquivo->errorString());
    if (!GravarNoDisco(m_arquivo->handle()))
        FalharAoGravar(CausaDaFalha(errno, QFileInfo(m_destino).absolutePath()));
    if (m_arquivo->size() != m_gravados)
        FalharAoGravar(QStringLiteral("o disco guardou %1 bytes dos %2 recebidos").arg(m_arquivo->size()).arg(m_gravados));
    // The last point at which a refusal leaves the old file untouched in a swap: an exception from
    // here ends with the temporary file removed by the destructor.
    if (conferir)
        conferir(m_caminho);
    // A temporary file's close() keeps its handle open; only its end lets
    // go of it, and Windows neither renames nor removes an open file.
    m_arquivo.reset();
    if (!m_direto && !SubstituirArquivo(CaminhoDoSistema(m_caminho.toStdU16String()), CaminhoDoSistema(m_destino.toStdU16String())))
        FalharAoGravar(CausaDaFalha(errno, QFileInfo(m_destino).absolutePath()));
    // From here the path belongs to the finished file, so Descartar() must leave it alone even if
    // the size check below raises.
    m_concluido = true;
    const qint64 noDisco = QFileInfo(m_destino).size();
    if (noDisco != m_gravados)
        FalharAoGravar(QStringLiteral("o disco guardou %1 bytes dos %2 recebidos").arg(noDisco).arg(m_gravados));
}

void GravacaoSegura::Descartar()
{
    // An empty path means that no opener got as far as a working file.
    if (m_caminho.isEmpty() || m_concluido)
        return;
    m_arquivo.reset();
    if (m_manter)
        return;
    // In direct mode the path is the destination itself, which is not this object's to remove.
    if (!m_direto)
        QFile::remove(m_caminho);
}
