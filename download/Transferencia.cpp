#include "Transferencia.h"

#include "ClienteHttp.h"
#include "Configuracao.h"
#include "Erro.h"
#include "GravacaoSegura.h"
#include "PaginaDoServidor.h"
#include "Relogio.h"

#include <optional>

namespace {

// Enough of an error answer's body to tell why.
constexpr qsizetype LimiteDoCorpoDeErro = 64 * 1024;

bool EhPaginaEmVezDoArquivo(const RespostaHttp &cabecalho)
{
    const QByteArray tipo = cabecalho.Cabecalho("content-type").split(';').first().trimmed();
    return tipo.compare("text/html", Qt::CaseInsensitive) == 0
        && !cabecalho.Cabecalho("content-disposition").toLower().contains("attachment");
}

} // namespace

namespace {

// A line that drops is tried again this many times in a row, after waits
// that double from the first; a try that moved this much starts the count anew.
constexpr int MaximoDeContinuacoes = 5;
constexpr int PrimeiraEsperaMs = 1000;
constexpr qint64 AvancoQueRenova = 1024 * 1024;

// "bytes A-B/T" of a 206: A, and T (-1 for "*"); nullopt when malformed.
struct Faixa
{
    qint64 inicio = -1;
    qint64 total = -1;
};
std::optional<Faixa> LerFaixa(const QByteArray &contentRange)
{
    const QByteArray valor = contentRange.trimmed();
    if (!valor.startsWith("bytes "))
        return std::nullopt;
    const qsizetype hifen = valor.indexOf('-');
    const qsizetype barra = valor.indexOf('/');
    if (hifen < 0 || barra < hifen)
        return std::nullopt;
    bool inicioOk = false;
    bool fimOk = false;
    bool totalOk = false;
    Faixa faixa;
    faixa.inicio = valor.mid(6, hifen - 6).toLongLong(&inicioOk);
    valor.mid(hifen + 1, barra - hifen - 1).toLongLong(&fimOk);
    const QByteArray total = valor.mid(barra + 1);
    faixa.total = total == "*" ? -1 : total.toLongLong(&totalOk);
    if (!inicioOk || !fimOk || (total != "*" && !totalOk))
        return std::nullopt;
    return faixa;
}

// Stops a continuation from inside its receiver; never leaves BaixarArquivo.
struct ContinuacaoRecusada
{};

} // namespace

ResultadoDoDownload BaixarArquivo(ClienteHttp &cliente, const QUrl &endereco, const QString &destino,
                                  const std::function<void(qint64, qint64)> &aoProgredir, Relogio *relogio)
{
    GravacaoSegura arquivo(destino);
    arquivo.Abrir();

    enum class Modo { Arquivo, Pagina, Erro } modo = Modo::Erro;
    QByteArray retido; // a page or an error body, never the file
    RespostaHttp cabecalho;
    bool falhaAoGravar = false;
    // Where the present answer's body goes in the file, and the most the bar showed.
    qint64 base = 0;
    qint64 mostrados = 0;
    qint64 total = -1; // the file's length, as its first answer gave it
    ReceptorDoCorpo receptor;
    receptor.aoComecar = [&](const RespostaHttp &c) {
        cabecalho = c;
        retido.clear();
        modo = c.status != 200 ? Modo::Erro : EhPaginaEmVezDoArquivo(c) ? Modo::Pagina : Modo::Arquivo;
    };
    receptor.aoReceber = [&](QByteArrayView bloco) {
        switch (modo) {
        case Modo::Arquivo: try { arquivo.Escrever(bloco);
            } catch (...) {
                falhaAoGravar = true;
                throw;
            }
            break;
        case Modo::Pagina:
            // Confirmation and error pages are a few kilobytes; a larger "page" is not one.
            if (retido.size() + bloco.size() > LimiteDaPaginaDoServidor)
                throw ErroPlataforma(QStringLiteral("O servidor de arquivos enviou uma página em vez do arquivo; nada foi salvo"));
            retido.append(bloco);
            break;
        case Modo::Erro:
            if (retido.size() < LimiteDoCorpoDeErro)
                retido.append(bloco.first(std::min(bloco.size(), LimiteDoCorpoDeErro - retido.size())));
            break;
        }
    };
    receptor.aoProgredir = [&](qint64 esperado, qint64 lidos) {
        if (modo != Modo::Arquivo)
            return;
        // A continuation goes on from where the bar stood, over the first answer's total.
        mostrados = std::max(mostrados, base + lidos);
        aoProgredir(base == 0 && total < 0 ? esperado : total, mostrados);
    };

    std::exception_ptr corte;
    try {
        cliente.Get(endereco, receptor);
        for (bool confirmado = false; modo == Modo::Pagina; confirmado = true) {
            const QString html = QString::fromUtf8(retido);
            const PaginaDoServidor pagina = AnalisarPagina(html, cabecalho.endereco);
            if (pagina.tipo == PaginaDoServidor::Tipo::Recusa)
                return {ResultadoDoDownload::Tipo::Recusado, cabecalho.status, pagina.motivo};
            if (confirmado)
                return {ResultadoDoDownload::Tipo::Recusado, cabecalho.status,
                        QStringLiteral("o servidor pediu uma nova confirmação depois da primeira.")};
            if (pagina.metodo == "POST")
                cliente.Post(pagina.endereco, pagina.corpo, receptor);
            else
                cliente.Get(pagina.endereco, receptor);
        }
    } catch (const CorteDaTransferencia &) {
        if (modo != Modo::Arquivo || arquivo.Gravados() == 0)
            throw;
        corte = std::current_exception();
    }
    if (modo == Modo::Erro)
        return {ResultadoDoDownload::Tipo::ErroHttp, cabecalho.status, MotivoDaRecusa(QString::fromUtf8(retido), cabecalho.endereco)};

    if (corte) {
        // The line dropped in the middle of the file: ask its own address (no
        // confirmation again, the same cookies) for the rest, as long as it
        // is still the same file.
        std::unique_ptr<Relogio> relogioProprio;
        if (!relogio) {
            relogioProprio = CriarRelogioDoSistema();
            relogio = relogioProprio.get();
        }
        const RespostaHttp primeira = cabecalho;
        const QUrl doArquivo = primeira.endereco;
        const QByteArray etag = primeira.Cabecalho("etag");
        const QByteArray validador = etag.isEmpty() ? primeira.Cabecalho("last-modified") : etag;
        const QByteArray tamanho = primeira.Cabecalho("content-length");
        total = tamanho.isEmpty() ? -1 : tamanho.toLongLong();
        for (int seguidas = 0;;) {
            if (seguidas == MaximoDeContinuacoes)
                std::rethrow_exception(corte);
            relogio->Esperar(PrimeiraEsperaMs << seguidas);
            ++seguidas;
            const qint64 inicio = arquivo.Gravados();
            QList<QByteArray> pedido{"Range: bytes=" + QByteArray::number(inicio) + '-'};
            if (!validador.isEmpty())
                pedido.append("If-Range: " + validador);
            receptor.aoComecar = [&](const RespostaHttp &c) {
                cabecalho = c;
                if (c.status == 200 && !EhPaginaEmVezDoArquivo(c)) {
                    // The server ignored the range: the whole file comes again.
                    arquivo.Recomecar();
                    base = 0;
                    total = c.Cabecalho("content-length").isEmpty() ? -1 : c.Cabecalho("content-length").toLongLong();
                    return;
                }
                const std::optional<Faixa> faixa = LerFaixa(c.Cabecalho("content-range"));
                const bool outroArquivo =
                    !etag.isEmpty() ? c.Cabecalho("etag") != etag : !validador.isEmpty() && c.Cabecalho("last-modified") != validador;
                if (c.status != 206 || !faixa || faixa->inicio != inicio || (total >= 0 && faixa->total != total) || outroArquivo)
                    throw ContinuacaoRecusada();
                base = inicio;
            };
            try {
                cliente.Get(doArquivo, receptor, pedido);
                break;
            } catch (const ContinuacaoRecusada &) {
                std::rethrow_exception(corte);
            } catch (const CorteDaTransferencia &) {
                corte = std::current_exception();
                if (arquivo.Gravados() - inicio >= AvancoQueRenova)
                    seguidas = 0;
            } catch (const ErroPlataforma &) {
                if (falhaAoGravar)
                    throw;
                // A try that never reached the file: the line is still down.
            }
        }
    }
    arquivo.Concluir();
    return {ResultadoDoDownload::Tipo::Concluido, cabecalho.status, {}};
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
