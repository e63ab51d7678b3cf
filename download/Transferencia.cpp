#include "download/Transferencia.h"

#include "download/Continuacao.h"
#include "download/PaginaDoServidor.h"
#include "download/Parcial.h"
#include "platform/Erro.h"
#include "platform/files/ArquivoDeControle.h"
#include "platform/files/Arquivos.h"
#include "platform/files/GravacaoSegura.h"
#include "platform/net/ClienteHttp.h"
#include "platform/os/Relogio.h"

#include <QFileInfo>

#include <optional>

namespace {

// Enough of an error answer's body to tell why.
constexpr qsizetype LimiteDoCorpoDeErro = 64 * 1024;

// A line that drops is tried again this many times in a row, after waits
// that double from the first; once the file has grown this much beyond
// where it stood at the last renewal, the count starts anew.
constexpr int MaximoDeContinuacoes = 5;
constexpr int PrimeiraEsperaMs = 1000;
constexpr qint64 AvancoQueRenova = 1024 * 1024;
// However slowly bytes come, a stretch of them starts for the disk this
// often, and the one before it is counted in the record once there: a
// killed program or a crash loses no more than about two of these.
constexpr qint64 IntervaloDoTrechoMs = 400;

// Raised from inside the receiver; never leave the download.
struct ContinuacaoRecusada // not the continuation asked for: the cut stands
{};
struct ContinuacaoInvalida : ContinuacaoRecusada // a continuation that contradicts itself or the file
{};
struct ContinuacaoForaDoArquivo : ContinuacaoRecusada // a 416: the file is asked for again from its start
{};

// One download: the first round (the answer, a confirmation page), then,
// when the line drops in the middle of the file, the continuations.
class Transferencia final
{
public:
    Transferencia(ClienteHttp &cliente, const QString &destino, const std::function<void(qint64, qint64)> &aoProgredir,
                  const std::function<void(int)> &aoEsperar, Relogio &relogio)
        : m_cliente(cliente),
          m_parcial(destino + QLatin1String(SufixoDoParcial)),
          m_arquivoDoRegistro(destino + QLatin1String(SufixoDoRegistro)),
          m_arquivo(destino),
          m_aoProgredir(aoProgredir),
          m_aoEsperar(aoEsperar),
          m_relogio(relogio)
    {
        m_arquivo.aoFicarNoDisco = [this](qint64 noDisco) { AtualizarRegistro(noDisco); };
        m_receptor.aoComecar = [this](const RespostaHttp &resposta) { AoComecar(resposta); };
        m_receptor.aoReceber = [this](QByteArrayView bloco) { AoReceber(bloco); };
        m_receptor.aoProgredir = [this](qint64 esperado, qint64 lidos) { AoProgredir(esperado, lidos); };
    }

    ResultadoDoDownload Executar(const QUrl &endereco);

private:
    ResultadoDoDownload Baixar(const QUrl &endereco);
    void Encerrar(bool manter);
    void AbrirOParcial(const QUrl &endereco);
    void GravarRegistro();
    void AtualizarRegistro(qint64 noDisco);
    void RecomecarDoZero();
    QList<QByteArray> CabecalhosDaContinuacao() const;
    enum class Modo { Arquivo, Pagina, Erro };
    enum class Desfecho { Completo, Parcial, Cortado };

    void AoComecar(const RespostaHttp &resposta);
    void ComecarContinuacao(const RespostaHttp &resposta);
    void AoReceber(QByteArrayView bloco);
    void AoProgredir(qint64 esperado, qint64 lidos);
    std::optional<ResultadoDoDownload> PrimeiraRodada(const QUrl &endereco);
    void Continuar(std::exception_ptr corte);
    void EsperarPelaTentativa(int milissegundos);
    Desfecho Tentar(std::exception_ptr &corte);
    // The error that stopped the file, or, after ranges that only ever ended early, its server's fault.
    [[noreturn]] void FalharComOCorte(std::exception_ptr corte)
    {
        if (corte)
            std::rethrow_exception(corte);
        Invalida();
    }
    [[noreturn]] void Invalida()
    {
        m_invalida = true;
        throw ErroPlataforma(RespostaInvalida(m_doArquivo.host()));
    }

    ClienteHttp &m_cliente;
    const QString m_parcial;
    ArquivoDeControle m_arquivoDoRegistro; // before m_arquivo, which reports to it until its end
    RegistroDoParcial m_dadosDoRegistro;
    bool m_continuavel = false; // a record stands for the partial: it can be continued
    qint64 m_ultimoTrecho = 0;  // when the last stretch started for the disk
    GravacaoSegura m_arquivo;
    const std::function<void(qint64, qint64)> &m_aoProgredir;
    const std::function<void(int)> &m_aoEsperar;
    Relogio &m_relogio;
    ReceptorDoCorpo m_receptor;

    Modo m_modo = Modo::Erro;
    QByteArray m_retido; // a page or an error body, never the file
    RespostaHttp m_cabecalho;
    bool m_falhaAoGravar = false;
    qint64 m_base = 0;      // where the present answer's body goes in the file
    qint64 m_mostrados = 0; // the most the bar showed
    qint64 m_total = -1;    // the file's length, once an answer gave it
    // The file's own address and validator, from the answer that brought it.
    QUrl m_doArquivo;
    Validador m_validador;
    std::optional<PedidoDeContinuacao> m_continuacao; // while one is under way
    qint64 m_fimDaFaixa = -1;                         // where the present continuation's body ends
    bool m_naPrimeiraRodada = true;
    bool m_recomecouDoZero = false; // after a 416, once
    bool m_invalida = false;        // the server contradicted itself: its bytes are not kept
};

// A partial of this download that can be continued is opened after the
// bytes it is trusted with; anything else of that name is removed. Of a
// partial that already holds every byte, the last one is asked for again:
// its answer proves that the file is still the one whose bytes are kept.
void Transferencia::AbrirOParcial(const QUrl &endereco)
{
    m_dadosDoRegistro.endereco = endereco.toEncoded();
    const std::optional<QByteArray> texto = m_arquivoDoRegistro.Ler(4096);
    const std::optional<RegistroDoParcial> registro = texto ? LerRegistro(*texto) : std::nullopt;
    if (!registro || !ParcialContinuavel(*registro, m_dadosDoRegistro.endereco)) {
        m_arquivoDoRegistro.Apagar();
        ApagarArquivo(m_parcial);
        m_arquivo.AbrirParcial(m_parcial, 0);
        return;
    }
    m_arquivo.AbrirParcial(m_parcial, std::min(registro->noDisco, registro->total - 1));
    const qint64 confiavel = m_arquivo.Gravados();
    if (confiavel <= 0) {
        m_arquivoDoRegistro.Apagar();
        return;
    }
    m_total = registro->total;
    m_validador = registro->validador;
    m_mostrados = confiavel;
    m_continuacao = PedidoDeContinuacao{confiavel, m_total, m_validador};
    m_dadosDoRegistro.noDisco = confiavel;
    GravarRegistro(); // what this run adds is counted in it
}

// Written whole when the file's answer is known, before any of its bytes;
// only a partial that can be continued (a total, a validator) has one.
void Transferencia::GravarRegistro()
{
    m_dadosDoRegistro.total = m_total;
    m_dadosDoRegistro.validador = m_validador;
    m_dadosDoRegistro.noDisco = m_arquivo.Gravados() == 0 ? 0 : std::min(m_dadosDoRegistro.noDisco, m_arquivo.Gravados());
    m_continuavel = ParcialContinuavel(m_dadosDoRegistro, m_dadosDoRegistro.endereco);
    if (!m_continuavel) {
        m_arquivoDoRegistro.Apagar();
        return;
    }
    m_arquivoDoRegistro.Gravar(TextoDoRegistro(m_dadosDoRegistro));
    m_ultimoTrecho = m_relogio.AgoraMs();
}

// Only the count changes, in the same room: the record never passes through a shorter state.
void Transferencia::AtualizarRegistro(qint64 noDisco)
{
    if (!m_continuavel)
        return;
    m_dadosDoRegistro.noDisco = noDisco;
    m_arquivoDoRegistro.Gravar(TextoDoRegistro(m_dadosDoRegistro));
}

// The record lets go of the bytes before the file does.
void Transferencia::RecomecarDoZero()
{
    AtualizarRegistro(0);
    m_arquivo.Recomecar();
}

QList<QByteArray> Transferencia::CabecalhosDaContinuacao() const
{
    QList<QByteArray> pedido;
    // A weak tag cannot prove the bytes kept are the file's: the file starts over.
    if (m_continuacao && m_continuacao->inicio > 0 && m_validador.tipo != Validador::Tipo::SoFraco) {
        pedido.append("Range: bytes=" + QByteArray::number(m_continuacao->inicio) + '-');
        if (!m_validador.valor.isEmpty())
            pedido.append("If-Range: " + m_validador.valor);
    }
    return pedido;
}

void Transferencia::AoComecar(const RespostaHttp &resposta)
{
    m_cabecalho = resposta;
    m_retido.clear();
    // A partial's first round may still meet a page or an error first.
    const bool arquivo = resposta.status == 206 || resposta.status == 416 || (resposta.status == 200 && !EhPaginaEmVezDoArquivo(resposta));
    if (m_continuacao && (arquivo || !m_naPrimeiraRodada)) {
        ComecarContinuacao(resposta);
        return;
    }
    m_modo = resposta.status != 200 ? Modo::Erro : EhPaginaEmVezDoArquivo(resposta) ? Modo::Pagina : Modo::Arquivo;
    if (m_modo == Modo::Arquivo) {
        m_total = resposta.tamanho;
        m_doArquivo = resposta.endereco;
        m_validador = ValidadorDaResposta(resposta);
        GravarRegistro();
    }
}

void Transferencia::ComecarContinuacao(const RespostaHttp &resposta)
{
    using Veredito = AvaliacaoDaContinuacao::Veredito;
    const AvaliacaoDaContinuacao avaliacao = AvaliarContinuacao(*m_continuacao, resposta);
    switch (avaliacao.veredito) {
    case Veredito::Recusada: throw ContinuacaoRecusada();
    case Veredito::Invalida: throw ContinuacaoInvalida();
    case Veredito::ForaDoArquivo: throw ContinuacaoForaDoArquivo();
    case Veredito::Recomeca:
        // The whole file comes again, and this answer now stands for it.
        RecomecarDoZero();
        m_base = 0;
        m_validador = ValidadorDaResposta(resposta);
        break;
    case Veredito::Aceita:
        m_base = m_continuacao->inicio;
        m_fimDaFaixa = avaliacao.fim + 1;
        break;
    }
    m_total = avaliacao.total;
    m_doArquivo = resposta.endereco;
    m_modo = Modo::Arquivo;
    if (avaliacao.veredito == Veredito::Recomeca)
        GravarRegistro();
}

void Transferencia::AoReceber(QByteArrayView bloco)
{
    switch (m_modo) {
    case Modo::Arquivo:
        if (m_fimDaFaixa >= 0 && m_arquivo.Gravados() + bloco.size() > m_fimDaFaixa)
            throw ContinuacaoInvalida(); // more than its range: not one byte of it is written
        try {
            m_arquivo.Escrever(bloco);
            if (m_continuavel && m_relogio.AgoraMs() - m_ultimoTrecho >= IntervaloDoTrechoMs) {
                m_arquivo.EncerrarTrecho();
                m_ultimoTrecho = m_relogio.AgoraMs();
            }
        } catch (...) {
            m_falhaAoGravar = true;
            throw;
        }
        break;
    case Modo::Pagina:
        // Confirmation and error pages are a few kilobytes; a larger "page" is not one.
        if (m_retido.size() + bloco.size() > LimiteDaPaginaDoServidor)
            throw ErroPlataforma(QStringLiteral("O servidor de arquivos enviou uma página em vez do arquivo; nada foi salvo"));
        m_retido.append(bloco);
        break;
    case Modo::Erro:
        if (m_retido.size() < LimiteDoCorpoDeErro)
            m_retido.append(bloco.first(std::min(bloco.size(), LimiteDoCorpoDeErro - m_retido.size())));
        break;
    }
}

void Transferencia::AoProgredir(qint64 esperado, qint64 lidos)
{
    if (m_modo != Modo::Arquivo)
        return;
    // A continuation goes on from where the bar stood, over the file's total.
    m_mostrados = std::max(m_mostrados, m_base + lidos);
    m_aoProgredir(m_total >= 0 ? m_total : m_base == 0 ? esperado : -1, m_mostrados);
}

std::optional<ResultadoDoDownload> Transferencia::PrimeiraRodada(const QUrl &endereco)
{
    m_cliente.Get(endereco, m_receptor, CabecalhosDaContinuacao());
    for (bool confirmado = false; m_modo == Modo::Pagina; confirmado = true) {
        const PaginaDoServidor pagina = AnalisarPagina(QString::fromUtf8(m_retido), m_cabecalho.endereco);
        if (pagina.tipo == PaginaDoServidor::Tipo::Recusa)
            return ResultadoDoDownload{ResultadoDoDownload::Tipo::Recusado, m_cabecalho.status, pagina.motivo};
        if (confirmado)
            return ResultadoDoDownload{ResultadoDoDownload::Tipo::Recusado, m_cabecalho.status,
                                       QStringLiteral("o servidor pediu uma nova confirmação depois da primeira.")};
        if (pagina.metodo == "POST")
            m_cliente.Post(pagina.endereco, pagina.corpo, m_receptor);
        else
            m_cliente.Get(pagina.endereco, m_receptor, CabecalhosDaContinuacao());
    }
    if (m_modo == Modo::Erro)
        return ResultadoDoDownload{ResultadoDoDownload::Tipo::ErroHttp, m_cabecalho.status,
                                   MotivoDaRecusa(QString::fromUtf8(m_retido), m_cabecalho.endereco)};
    return std::nullopt;
}

// The line dropped in the middle of the file: its own address is asked (no
// confirmation again, the same cookies) for the rest, as long as it is
// still the same file. Only cuts count as failed tries: an honest range
// that ends early is progress, asked on at once; and the file growing by
// AvancoQueRenova since the last renewal starts the count anew, whatever
// the size of the pieces that made it grow.
void Transferencia::Continuar(std::exception_ptr corte)
{
    qint64 renovadoEm = m_arquivo.Gravados();
    qint64 maisLonge = renovadoEm;
    bool esperar = true;
    for (int falhas = 0;;) {
        if (falhas == MaximoDeContinuacoes)
            FalharComOCorte(corte);
        if (esperar)
            EsperarPelaTentativa(PrimeiraEsperaMs << falhas);
        const Desfecho desfecho = Tentar(corte);
        if (desfecho == Desfecho::Completo)
            return;
        esperar = desfecho == Desfecho::Cortado;
        if (esperar)
            ++falhas;
        maisLonge = std::max(maisLonge, m_arquivo.Gravados());
        if (maisLonge - renovadoEm >= AvancoQueRenova) {
            falhas = 0;
            renovadoEm = maisLonge;
        }
    }
}

// The bar counts the wait down while the window goes on.
void Transferencia::EsperarPelaTentativa(int milissegundos)
{
    m_aoEsperar(milissegundos);
    m_relogio.Esperar(milissegundos);
}

Transferencia::Desfecho Transferencia::Tentar(std::exception_ptr &corte)
{
    m_continuacao = PedidoDeContinuacao{m_arquivo.Gravados(), m_total, m_validador};
    m_fimDaFaixa = -1;
    try {
        m_cliente.Get(m_doArquivo, m_receptor, CabecalhosDaContinuacao());
    } catch (const ContinuacaoInvalida &) {
        Invalida();
    } catch (const ContinuacaoForaDoArquivo &) {
        if (m_recomecouDoZero)
            FalharComOCorte(corte);
        // The server's file no longer reaches the bytes kept: it comes whole again, once.
        m_recomecouDoZero = true;
        RecomecarDoZero();
        return Desfecho::Parcial;
    } catch (const ContinuacaoRecusada &) {
        FalharComOCorte(corte);
    } catch (const RespostaContraditoria &) {
        Invalida();
    } catch (const CorteDaTransferencia &) {
        corte = std::current_exception();
        return Desfecho::Cortado;
    } catch (const ErroPlataforma &) {
        if (m_falhaAoGravar)
            throw;
        if (!corte)
            corte = std::current_exception();
        return Desfecho::Cortado; // a try that never reached the file: the line is still down
    }
    if (m_fimDaFaixa >= 0 && m_arquivo.Gravados() != m_fimDaFaixa)
        Invalida(); // ended whole, yet short of its own range
    return m_total >= 0 && m_arquivo.Gravados() < m_total ? Desfecho::Parcial : Desfecho::Completo;
}

// The partial stays for a later try, or its record goes with it.
void Transferencia::Encerrar(bool manter)
{
    if (manter && m_continuavel && m_arquivo.Gravados() > 0) {
        m_arquivo.Manter();
        return;
    }
    m_continuavel = false;
    m_arquivoDoRegistro.Apagar();
}

ResultadoDoDownload Transferencia::Executar(const QUrl &endereco)
{
    try {
        const ResultadoDoDownload resultado = Baixar(endereco);
        Encerrar(resultado.tipo != ResultadoDoDownload::Tipo::Concluido); // a partial of before stays
        return resultado;
    } catch (const RespostaContraditoria &) {
        Encerrar(false); // the server contradicted itself: none of its bytes are kept
        throw;
    } catch (...) {
        // What reached the disk is kept, a full disk's included, unless the server made it untrustworthy.
        Encerrar(!m_invalida);
        throw;
    }
}

ResultadoDoDownload Transferencia::Baixar(const QUrl &endereco)
{
    AbrirOParcial(endereco);
    std::exception_ptr corte;
    try {
        try {
            if (std::optional<ResultadoDoDownload> resultado = PrimeiraRodada(endereco))
                return *resultado;
        } catch (const ContinuacaoRecusada &) {
            // The partial is not this file's any more (another file, another
            // total, an answer that cannot be trusted): it starts over.
            m_continuacao.reset();
            RecomecarDoZero();
            m_mostrados = 0;
            if (std::optional<ResultadoDoDownload> resultado = PrimeiraRodada(endereco))
                return *resultado;
        }
        if (m_fimDaFaixa >= 0 && m_arquivo.Gravados() != m_fimDaFaixa)
            Invalida();
    } catch (const CorteDaTransferencia &) {
        if (m_modo != Modo::Arquivo || m_arquivo.Gravados() == 0)
            throw;
        corte = std::current_exception();
    }
    m_naPrimeiraRodada = false;
    if (corte || (m_total >= 0 && m_arquivo.Gravados() < m_total))
        Continuar(corte);
    // The one rule for the whole file: the bytes on disk are the total its answers gave.
    m_arquivo.Concluir({}, m_total);
    return {ResultadoDoDownload::Tipo::Concluido, m_cabecalho.status, {}};
}

} // namespace

ResultadoDoDownload BaixarArquivo(ClienteHttp &cliente, const QUrl &endereco, const QString &destino,
                                  const std::function<void(qint64, qint64)> &aoProgredir, const std::function<void(int)> &aoEsperar,
                                  Relogio &relogio)
{
    return Transferencia(cliente, destino, aoProgredir, aoEsperar, relogio).Executar(endereco);
}

QString MensagemDoResultado(const ResultadoDoDownload &resultado)
{
    switch (resultado.tipo) {
    case ResultadoDoDownload::Tipo::Concluido: break;
    case ResultadoDoDownload::Tipo::ErroHttp:
        if (resultado.motivo.isEmpty())
            return QStringLiteral("Erro HTTP: ") + QString::number(resultado.status);
        return QStringLiteral("Erro HTTP: ") % QString::number(resultado.status) % QStringLiteral("\r\n") % resultado.motivo;
    case ResultadoDoDownload::Tipo::Recusado:
        return QStringLiteral("\u26A0 O servidor de arquivos recusou o download agora; nada foi salvo.")
            % (resultado.motivo.isEmpty() ? QStringLiteral("\r\nEle respondeu com uma página em vez do arquivo.")
                                          : QStringLiteral("\r\nMotivo: ") % resultado.motivo);
    }
    return {};
}
