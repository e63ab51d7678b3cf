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

// Raised from inside the receiver to stop an answer that the download will
// not take; why is in its round's verdict. Never leaves the download.
struct Interrompida
{};

// A write that the disk refused: never a cut of the line.
class FalhaAoGravar final : public ErroPlataforma
{
public:
    using ErroPlataforma::ErroPlataforma;
};

// What one request brings, made fresh for each: how its body is taken, its
// answer, what is kept of a page or an error, and where its bytes go.
struct Rodada
{
    enum class Modo { Arquivo, Pagina, Erro };
    using Veredito = AvaliacaoDaContinuacao::Veredito;

    // The continuation asked for, if any.
    std::optional<PedidoDeContinuacao> pedido;
    // The first round of a download may still meet a page or an error
    // where the continuation of its partial was asked for.
    bool podeSerPagina = false;

    Modo modo = Modo::Erro;
    RespostaHttp cabecalho;
    QByteArray retido;                    // a page or an error body, never the file
    qint64 base = 0;                      // where its body goes in the file
    std::optional<qint64> fimDaFaixa;     // where a continuation's body must end
    Veredito veredito = Veredito::Aceita; // the receiver's verdict on a continuation
};

Rodada NovaRodada(std::optional<PedidoDeContinuacao> pedido, bool podeSerPagina)
{
    Rodada rodada;
    rodada.pedido = std::move(pedido);
    rodada.podeSerPagina = podeSerPagina;
    return rodada;
}

// One download, step by step as BaixarArquivo's header draws it.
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
    enum class Desfecho { Completo, Parcial, Cortado, ForaDoArquivo };

    // The steps.
    ResultadoDoDownload Baixar(const QUrl &endereco);
    void AbrirOParcial(const QUrl &endereco);
    std::optional<ResultadoDoDownload> PrimeiraRodada(const QUrl &endereco, std::optional<PedidoDeContinuacao> pedido);
    void Continuar(std::exception_ptr corte);
    void EsperarPelaTentativa(int milissegundos);
    Desfecho Tentar(std::exception_ptr &corte);
    void Encerrar(bool manter);

    // One request and its receivers.
    void Pedir(const QUrl &endereco, Rodada rodada);
    QList<QByteArray> CabecalhosDaContinuacao() const;
    void AoComecar(const RespostaHttp &resposta);
    void ComecarContinuacao(const RespostaHttp &resposta);
    void AoReceber(QByteArrayView bloco);
    void AoProgredir(qint64 esperado, qint64 lidos);

    // The record.
    void GravarRegistro();
    void AtualizarRegistro(qint64 noDisco);
    void RecomecarDoZero();

    // The error that stopped the file, or, after ranges that only ever ended early, its server's fault.
    [[noreturn]] void FalharComOCorte(std::exception_ptr corte)
    {
        if (corte)
            std::rethrow_exception(corte);
        Invalida();
    }
    // The server contradicted itself: none of what it sent is kept.
    [[noreturn]] void Invalida() { throw RespostaContraditoria(m_doArquivo.host()); }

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

    Rodada m_rodada; // the request under way, or the last one
    // The file, as the answers that brought it tell it.
    qint64 m_total = -1; // its length, once an answer gave it
    QUrl m_doArquivo;    // its own address
    Validador m_validador;
    qint64 m_mostrados = 0; // the most the bar showed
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

void Transferencia::Pedir(const QUrl &endereco, Rodada rodada)
{
    m_rodada = std::move(rodada);
    m_cliente.Get(endereco, m_receptor, CabecalhosDaContinuacao());
}

QList<QByteArray> Transferencia::CabecalhosDaContinuacao() const
{
    QList<QByteArray> pedido;
    const std::optional<PedidoDeContinuacao> &continuacao = m_rodada.pedido;
    // A weak tag cannot prove the bytes kept are the file's: the file starts over.
    if (continuacao && continuacao->inicio > 0 && m_validador.tipo != Validador::Tipo::SoFraco) {
        pedido.append("Range: bytes=" + QByteArray::number(continuacao->inicio) + '-');
        if (!m_validador.valor.isEmpty())
            pedido.append("If-Range: " + m_validador.valor);
    }
    return pedido;
}

void Transferencia::AoComecar(const RespostaHttp &resposta)
{
    m_rodada.cabecalho = resposta;
    m_rodada.retido.clear();
    const bool arquivo = resposta.status == 206 || resposta.status == 416 || (resposta.status == 200 && !EhPaginaEmVezDoArquivo(resposta));
    if (m_rodada.pedido && (arquivo || !m_rodada.podeSerPagina)) {
        ComecarContinuacao(resposta);
        return;
    }
    using Modo = Rodada::Modo;
    m_rodada.modo = resposta.status != 200 ? Modo::Erro : EhPaginaEmVezDoArquivo(resposta) ? Modo::Pagina : Modo::Arquivo;
    if (m_rodada.modo == Modo::Arquivo) {
        m_total = resposta.tamanho;
        m_doArquivo = resposta.endereco;
        m_validador = ValidadorDaResposta(resposta);
        GravarRegistro();
    }
}

void Transferencia::ComecarContinuacao(const RespostaHttp &resposta)
{
    using Veredito = Rodada::Veredito;
    const AvaliacaoDaContinuacao avaliacao = AvaliarContinuacao(*m_rodada.pedido, resposta);
    m_rodada.veredito = avaliacao.veredito;
    switch (avaliacao.veredito) {
    case Veredito::Recusada:
    case Veredito::Invalida:
    case Veredito::ForaDoArquivo: throw Interrompida();
    case Veredito::Recomeca:
        // The whole file comes again, and this answer now stands for it.
        RecomecarDoZero();
        m_validador = ValidadorDaResposta(resposta);
        break;
    case Veredito::Aceita:
        m_rodada.base = m_rodada.pedido->inicio;
        m_rodada.fimDaFaixa = avaliacao.fim + 1;
        break;
    }
    m_total = avaliacao.total;
    m_doArquivo = resposta.endereco;
    m_rodada.modo = Rodada::Modo::Arquivo;
    if (avaliacao.veredito == Veredito::Recomeca)
        GravarRegistro();
}

void Transferencia::AoReceber(QByteArrayView bloco)
{
    switch (m_rodada.modo) {
    case Rodada::Modo::Arquivo:
        if (m_rodada.fimDaFaixa && m_arquivo.Gravados() + bloco.size() > *m_rodada.fimDaFaixa) {
            m_rodada.veredito = Rodada::Veredito::Invalida; // more than its range: not one byte of it is written
            throw Interrompida();
        }
        try {
            m_arquivo.Escrever(bloco);
            if (m_continuavel && m_relogio.AgoraMs() - m_ultimoTrecho >= IntervaloDoTrechoMs) {
                m_arquivo.EncerrarTrecho();
                m_ultimoTrecho = m_relogio.AgoraMs();
            }
        } catch (const ErroPlataforma &erro) {
            throw FalhaAoGravar(erro.Mensagem());
        }
        break;
    case Rodada::Modo::Pagina:
        // Confirmation and error pages are a few kilobytes; a larger "page" is not one.
        if (m_rodada.retido.size() + bloco.size() > LimiteDaPaginaDoServidor)
            throw ErroPlataforma(QStringLiteral("O servidor de arquivos enviou uma página em vez do arquivo; nada foi salvo"));
        m_rodada.retido.append(bloco);
        break;
    case Rodada::Modo::Erro:
        if (m_rodada.retido.size() < LimiteDoCorpoDeErro)
            m_rodada.retido.append(bloco.first(std::min(bloco.size(), LimiteDoCorpoDeErro - m_rodada.retido.size())));
        break;
    }
}

void Transferencia::AoProgredir(qint64 esperado, qint64 lidos)
{
    if (m_rodada.modo != Rodada::Modo::Arquivo)
        return;
    // A continuation goes on from where the bar stood, over the file's total.
    m_mostrados = std::max(m_mostrados, m_rodada.base + lidos);
    m_aoProgredir(m_total >= 0 ? m_total : m_rodada.base == 0 ? esperado : -1, m_mostrados);
}

std::optional<ResultadoDoDownload> Transferencia::PrimeiraRodada(const QUrl &endereco, std::optional<PedidoDeContinuacao> pedido)
{
    const auto rodada = [&] { return NovaRodada(pedido, true); };
    Pedir(endereco, rodada());
    for (bool confirmado = false; m_rodada.modo == Rodada::Modo::Pagina; confirmado = true) {
        const PaginaDoServidor pagina = AnalisarPagina(QString::fromUtf8(m_rodada.retido), m_rodada.cabecalho.endereco);
        if (pagina.tipo == PaginaDoServidor::Tipo::Recusa)
            return ResultadoDoDownload{ResultadoDoDownload::Tipo::Recusado, m_rodada.cabecalho.status, pagina.motivo};
        if (confirmado)
            return ResultadoDoDownload{ResultadoDoDownload::Tipo::Recusado, m_rodada.cabecalho.status,
                                       QStringLiteral("o servidor pediu uma nova confirmação depois da primeira.")};
        if (pagina.metodo == "POST") {
            m_rodada = rodada();
            m_cliente.Post(pagina.endereco, pagina.corpo, m_receptor);
        } else {
            Pedir(pagina.endereco, rodada());
        }
    }
    if (m_rodada.modo == Rodada::Modo::Erro)
        return ResultadoDoDownload{ResultadoDoDownload::Tipo::ErroHttp, m_rodada.cabecalho.status,
                                   MotivoDaRecusa(QString::fromUtf8(m_rodada.retido), m_rodada.cabecalho.endereco)};
    return std::nullopt;
}

// The line dropped in the middle of the file: its own address is asked (no
// confirmation again, the same cookies) for the rest, as long as it is
// still the same file. Only cuts count as failed tries: an honest range
// that ends early is progress, asked on at once; and the file growing by
// AvancoQueRenova since the last renewal starts the count anew, whatever
// the size of the pieces that made it grow. A 416 asks for the whole file
// again, once.
void Transferencia::Continuar(std::exception_ptr corte)
{
    qint64 renovadoEm = m_arquivo.Gravados();
    qint64 maisLonge = renovadoEm;
    bool esperar = true;
    bool recomecou = false;
    for (int falhas = 0;;) {
        if (falhas == MaximoDeContinuacoes)
            FalharComOCorte(corte);
        if (esperar)
            EsperarPelaTentativa(PrimeiraEsperaMs << falhas);
        const Desfecho desfecho = Tentar(corte);
        if (desfecho == Desfecho::Completo)
            return;
        if (desfecho == Desfecho::ForaDoArquivo) {
            if (recomecou)
                FalharComOCorte(corte);
            recomecou = true;
            RecomecarDoZero();
        }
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
    try {
        Pedir(m_doArquivo, NovaRodada(PedidoDeContinuacao{m_arquivo.Gravados(), m_total, m_validador}, false));
    } catch (const Interrompida &) {
        if (m_rodada.veredito == Rodada::Veredito::Invalida)
            Invalida();
        if (m_rodada.veredito == Rodada::Veredito::ForaDoArquivo)
            return Desfecho::ForaDoArquivo;
        FalharComOCorte(corte);
    } catch (const RespostaContraditoria &) {
        throw;
    } catch (const FalhaAoGravar &) {
        throw;
    } catch (const CorteDaTransferencia &) {
        corte = std::current_exception();
        return Desfecho::Cortado;
    } catch (const ErroPlataforma &) {
        if (!corte)
            corte = std::current_exception();
        return Desfecho::Cortado; // a try that never reached the file: the line is still down
    }
    if (m_rodada.fimDaFaixa && m_arquivo.Gravados() != *m_rodada.fimDaFaixa)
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
        Encerrar(true); // what reached the disk is kept, a full disk's included
        throw;
    }
}

ResultadoDoDownload Transferencia::Baixar(const QUrl &endereco)
{
    AbrirOParcial(endereco);
    std::exception_ptr corte;
    try {
        const qint64 doParcial = m_arquivo.Gravados();
        try {
            if (std::optional<ResultadoDoDownload> resultado = PrimeiraRodada(
                    endereco, doParcial > 0 ? std::optional(PedidoDeContinuacao{doParcial, m_total, m_validador}) : std::nullopt))
                return *resultado;
        } catch (const Interrompida &) {
            // The partial is not this file's any more (another file, another
            // total, an answer that cannot be trusted, a 416): it starts over.
            RecomecarDoZero();
            m_mostrados = 0;
            if (std::optional<ResultadoDoDownload> resultado = PrimeiraRodada(endereco, std::nullopt))
                return *resultado;
        }
        if (m_rodada.fimDaFaixa && m_arquivo.Gravados() != *m_rodada.fimDaFaixa)
            Invalida();
    } catch (const CorteDaTransferencia &) {
        if (m_rodada.modo != Rodada::Modo::Arquivo || m_arquivo.Gravados() == 0)
            throw;
        corte = std::current_exception();
    }
    if (corte || (m_total >= 0 && m_arquivo.Gravados() < m_total))
        Continuar(corte);
    // The one rule for the whole file: the bytes on disk are the total its answers gave.
    m_arquivo.Concluir({}, m_total);
    return {ResultadoDoDownload::Tipo::Concluido, m_rodada.cabecalho.status, {}};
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
