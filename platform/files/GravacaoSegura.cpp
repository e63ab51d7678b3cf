/*
 * Writes a body to a temporary or partial file and moves it over the destination once it is
 * flushed and its size agrees, or rewrites the destination itself when the mode allows and no new
 * file can be made. Abrir or AbrirParcial comes first, then Escrever as often as needed, then
 * Concluir; the destructor cleans up whatever was not concluded. m_gravados counts the bytes in
 * the file, m_inicioDoTrecho marks where the current stretch begins and m_inicioDoAnterior where
 * the one before it began, -1 for none.
 */
#include "platform/files/GravacaoSegura.h"

#include "platform/Erro.h"
#include "platform/files/CausaDaFalha.h"
#include "platform/files/GravacaoNoDisco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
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
    // std::size counts the closing null too, 63 in all, and bounded leaves out its limit: 62 gives
    // the indexes 0 to 61, letters and digits alone.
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

void GravacaoSegura::FalharAoAbrir(int erro, const QString &caminho)
{
    m_motivo = CausaDaFalha(erro, QFileInfo(caminho).absolutePath());
    FalharAoCriarArquivo(erro, caminho);
}

void GravacaoSegura::Abrir()
{
    int erro = EISDIR;
    if (!QFileInfo(m_destino).isDir()) {
        for (int tentativa = 0; tentativa < 100; ++tentativa) {
            const QString caminho = m_destino + u'.' + SufixoAleatorio();
            m_descritor = CriarArquivoNovo(CaminhoDoSistema(caminho.toStdU16String()));
            if (m_descritor >= 0) {
                m_caminho = caminho;
                return;
            }
            erro = errno;
            // Only a taken name is worth another suffix; a missing permission, say, would come
            // back on each of the 100 tries.
            if (erro != EEXIST)
                break;
        }
    }
    if (erro != EISDIR && m_modo == Modo::DiretoSeNaoHaTroca) {
        m_descritor = AbrirArquivoProprio(CaminhoDoSistema(m_destino.toStdU16String()), Abertura::SoOQueExiste);
        if (m_descritor >= 0 && AjustarTamanho(m_descritor, 0)) {
            m_caminho = m_destino;
            m_direto = true;
            return;
        }
        // The reason why no temporary file could be made is kept, unless the destination opened
        // but could not be emptied or was refused as a link or for its other names. A destination
        // that does not exist yet thus still reports the folder's own error.
        if (m_descritor >= 0 || errno == ELOOP || errno == EMLINK)
            erro = errno;
        Fechar();
    }
    FalharAoAbrir(erro, m_destino);
}

void GravacaoSegura::AbrirParcial(const QString &parcial, qint64 manter)
{
    if (QFileInfo(m_destino).isDir())
        FalharAoAbrir(EISDIR, m_destino);
    m_descritor = AbrirArquivoProprio(CaminhoDoSistema(parcial.toStdU16String()), Abertura::CriandoNoLugar);
    if (m_descritor < 0) {
        const int erro = errno;
        FalharAoAbrir(erro, erro == EISDIR ? parcial : m_destino); // only a folder there is the partial's own fault
    }
    m_caminho = parcial;
    const qint64 tem = TamanhoDoArquivo(m_descritor);
    // Asked to keep 500 bytes of a file that holds 300, it keeps 300. A size of -1, from a failed
    // query, counts as 0.
    manter = std::clamp<qint64>(manter, 0, std::max<qint64>(tem, 0));
    if (!AjustarTamanho(m_descritor, manter))
        FalharNoSistema(errno);
    // The kept bytes count as written, so the total given to Concluir is that of the whole file,
    // not of the part still to come.
    m_gravados = manter;
    m_inicioDoTrecho = manter;
}

void GravacaoSegura::Manter()
{
    // Set before the flush, so that the file is kept even when the flush fails; only the report
    // depends on it.
    m_manter = true;
    // What was written reaches the disk before anything claims it.
    if (m_descritor >= 0 && GravarNoDisco(m_descritor) && aoFicarNoDisco)
        aoFicarNoDisco(m_gravados);
}

void GravacaoSegura::EncerrarTrecho()
{
    if (m_gravados == m_inicioDoTrecho)
        return;
    // With stretches of exactly 8 MiB, the first call sends 0 to 8 and reports nothing; the second
    // sends 8 to 16, waits for the first and reports 8 MiB.
    EnviarTrechoAoDisco(m_descritor, m_inicioDoTrecho, m_gravados - m_inicioDoTrecho, m_inicioDoAnterior);
    if (m_inicioDoAnterior >= 0 && aoFicarNoDisco)
        aoFicarNoDisco(m_inicioDoTrecho);
    m_inicioDoAnterior = m_inicioDoTrecho;
    m_inicioDoTrecho = m_gravados;
}

void GravacaoSegura::FalharAoGravar(const QString &motivo)
{
    m_motivo = motivo;
    throw ErroPlataforma(QStringLiteral("Falha ao gravar %1: %2").arg(QDir::toNativeSeparators(m_destino), motivo));
}

void GravacaoSegura::FalharNoSistema(int erro)
{
    FalharAoGravar(CausaDaFalha(erro, QFileInfo(m_destino).absolutePath()));
}

void GravacaoSegura::Escrever(QByteArrayView bloco)
{
    // Straight to the system: a write the disk refuses fails here, with the
    // bytes it did take counted.
    std::int64_t escritos = 0;
    const bool ok = EscreverTudo(m_descritor, bloco.data(), bloco.size(), escritos);
    const int erro = errno;
    m_gravados += escritos;
    if (!ok)
        FalharNoSistema(erro);
    if (m_gravados - m_inicioDoTrecho >= Trecho)
        EncerrarTrecho();
}

void GravacaoSegura::Recomecar()
{
    if (!AjustarTamanho(m_descritor, 0))
        FalharNoSistema(errno);
    m_gravados = 0;
    m_inicioDoTrecho = 0;
    m_inicioDoAnterior = -1;
}

void GravacaoSegura::Concluir(const std::function<void(const QString &)> &conferir, qint64 total)
{
    if (total >= 0 && m_gravados != total)
        FalharAoGravar(QStringLiteral("chegaram %1 bytes dos %2 do arquivo").arg(m_gravados).arg(total));
    if (!GravarNoDisco(m_descritor))
        FalharNoSistema(errno);
    const qint64 noDisco = TamanhoDoArquivo(m_descritor);
    if (noDisco != m_gravados)
        FalharAoGravar(QStringLiteral("o disco guardou %1 bytes dos %2 recebidos").arg(noDisco).arg(m_gravados));
    // By now the file is flushed and its size checked, but not yet put in place, so an exception
    // from conferir stops the replacement.
    if (conferir)
        conferir(m_caminho);
    // Windows neither renames nor removes an open file.
    Fechar();
    if (!m_direto && !SubstituirArquivo(CaminhoDoSistema(m_caminho.toStdU16String()), CaminhoDoSistema(m_destino.toStdU16String())))
        FalharNoSistema(errno);
    // From here on the file is the finished one, so Descartar must leave it alone even when the
    // size check below throws.
    m_concluido = true;
    const qint64 posto = QFileInfo(m_destino).size();
    if (posto != m_gravados)
        FalharAoGravar(QStringLiteral("o disco guardou %1 bytes dos %2 recebidos").arg(posto).arg(m_gravados));
}

void GravacaoSegura::Fechar()
{
    if (m_descritor >= 0)
        FecharArquivo(m_descritor);
    m_descritor = -1;
}

void GravacaoSegura::Descartar()
{
    if (m_caminho.isEmpty() || m_concluido)
        return;
    Fechar();
    if (m_manter)
        return;
    // In direct mode m_caminho is the destination itself, which is closed but not removed.
    if (!m_direto)
        QFile::remove(m_caminho);
}
