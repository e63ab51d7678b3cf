/*
 * Sends HTTPS requests over libcurl and returns their answers, one at a time or several at once. A
 * request is described by a Requisicao; Iniciar checks it and starts a Troca on the session's
 * Motor, and Aguardar then waits until that Troca says it has ended. Sessao holds what the
 * requests of one client share: the cookie jar, the certificates and the Motor. Bodies go to the
 * caller's receiver, or to a CorpoEmMemoria when the answer itself is to carry them.
 */
#include "platform/net/ClienteHttp.h"

#include "CertificadosCa.h"
#include "ConducaoCurl.h"
#include "CorpoEmMemoria.h"
#include "MensagensDeRede.h"
#include "platform/Erro.h"
#include "platform/text/Codificacao.h"

#include <curl/curl.h>

namespace {

void IniciarCurl()
{
    // The static runs the call once per process and keeps its result, so after a failure each
    // later client throws as well.
    static const CURLcode iniciado = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (iniciado != CURLE_OK)
        throw ErroPlataforma(RedeIndisponivel());
}

} // namespace

struct ClienteHttp::Sessao
{
    // The cookie jar of this client; owned apart, so that a CA file that
    // cannot be read (the next member throws) does not leak it.
    std::unique_ptr<CURLSH, decltype(&curl_share_cleanup)> compartilhado;
    CertificadosDoCliente certificados;
    Motor motor; // last, so that its connections close before the rest goes

    // Members are built in the order of their declaration, whatever the order here. A null from
    // curl_share_init is caught in Compartilhado, before Motor gets the handle.
    Sessao(const QString &arquivoCa, Relogio &relogio, int tempoLimiteMs)
        : compartilhado(curl_share_init(), &curl_share_cleanup),
          certificados(arquivoCa),
          motor(Compartilhado(compartilhado.get()), certificados, relogio, tempoLimiteMs)
    {}
    Sessao(const Sessao &) = delete;
    Sessao &operator=(const Sessao &) = delete;

private:
    static CURLSH *Compartilhado(CURLSH *compartilhado)
    {
        if (!compartilhado)
            throw ErroPlataforma(RedeIndisponivel());
        curl_share_setopt(compartilhado, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return compartilhado;
    }
};

struct ClienteHttp::Requisicao
{
    QUrl endereco;
    bool post = false;
    QByteArray corpo; // of a post
    // Held by reference, so the receiver has to outlive the request.
    ReceptorDoCorpo &receptor;
    QList<QByteArray> cabecalhos;
};

QByteArray RespostaHttp::Cabecalho(QByteArrayView nome) const
{
    // The first header of that name wins. A missing header and an empty one both give an empty
    // array.
    for (const auto &[chave, valor] : cabecalhos) {
        if (QByteArrayView(chave).compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return {};
}

// Takes the first charset parameter and drops a matching pair of quotes: text/html;
// charset="ISO-8859-1" gives ISO-8859-1. A missing or empty charset gives UTF-8, as does utf-8 in
// any mix of capitals.
QByteArray CharsetDoCorpo(const QByteArray &contentType)
{
    QByteArray charset;
    for (const QByteArray &parametro : contentType.split(';')) {
        const qsizetype igual = parametro.indexOf('=');
        if (igual < 0 || parametro.left(igual).trimmed().compare("charset", Qt::CaseInsensitive) != 0)
            continue;
        charset = parametro.mid(igual + 1).trimmed();
        if (charset.size() >= 2 && (charset.front() == '"' || charset.front() == '\'') && charset.back() == charset.front())
            charset = charset.mid(1, charset.size() - 2);
        break;
    }
    if (charset.isEmpty() || charset.compare("utf-8", Qt::CaseInsensitive) == 0)
        charset = "UTF-8";
    return charset;
}

QString CorpoComoTexto(const QByteArray &corpo, const QByteArray &contentType)
{
    return DecodificarCharset(CharsetDoCorpo(contentType), corpo);
}

ClienteHttp::ClienteHttp(Relogio &relogio, const QString &arquivoCa, int tempoLimiteMs)
{
    IniciarCurl();
    // Building the session calls libcurl at once, so IniciarCurl has to come before it.
    m_sessao = std::make_unique<Sessao>(arquivoCa, relogio, tempoLimiteMs);
}

ClienteHttp::~ClienteHttp() = default;

RespostaHttp ClienteHttp::Get(const QUrl &endereco, qsizetype limiteDoCorpo)
{
    RespostaHttp resposta;
    Get({endereco}, limiteDoCorpo, [&](qsizetype, RespostaHttp chegou) { resposta = std::move(chegou); });
    return resposta;
}

RespostaHttp ClienteHttp::Get(const QUrl &endereco, ReceptorDoCorpo &receptor, const QList<QByteArray> &cabecalhos)
{
    return Executar({endereco, false, {}, receptor, cabecalhos});
}

RespostaHttp ClienteHttp::Post(const QUrl &endereco, const QByteArray &corpo, ReceptorDoCorpo &receptor)
{
    return Executar({endereco, true, corpo, receptor, {}});
}

void ClienteHttp::Get(const QList<QUrl> &enderecos, qsizetype limiteDoCorpo,
                      const std::function<void(qsizetype indice, RespostaHttp resposta)> &aoChegar)
{
    // Each body with the receiver that keeps it, destroyed after its request.
    struct EmMemoria
    {
        explicit EmMemoria(qsizetype limite) : corpo(limite) {}
        CorpoEmMemoria corpo;
        std::unique_ptr<Troca> troca;
        std::exception_ptr recusa;
    };
    // All go out before the first answer is waited for; one that cannot even
    // start fails in its turn, as if it had gone out.
    std::vector<std::unique_ptr<EmMemoria>> pedidos;
    for (const QUrl &endereco : enderecos) {
        // Held by pointer, so that the body and its receiver keep their address when the vector
        // grows while earlier requests are under way.
        auto &pedido = pedidos.emplace_back(std::make_unique<EmMemoria>(limiteDoCorpo));
        try {
            pedido->troca = Iniciar({endereco, false, {}, pedido->corpo.Receptor(), {CodificacoesAceitas}});
        } catch (const ErroPlataforma &) {
            pedido->recusa = std::current_exception();
        }
    }
    for (size_t i = 0; i < pedidos.size(); ++i) {
        EmMemoria &pedido = *pedidos[i];
        // With the second of three addresses refused, the first answer is still delivered; then
        // the refusal is thrown and the third request is dropped with the vector.
        if (pedido.recusa)
            std::rethrow_exception(pedido.recusa);
        m_sessao->motor.Aguardar([&] { return pedido.troca->Terminada(); });
        RespostaHttp resposta = pedido.troca->Resultado();
        resposta.corpo = pedido.corpo.Terminar();
        pedidos[i].reset(); // the answer is all that stays of it
        // Answers are handed over in the order of the list, whichever request ends first.
        aoChegar(qsizetype(i), std::move(resposta));
    }
}

std::unique_ptr<Troca> ClienteHttp::Iniciar(const Requisicao &requisicao)
{
    // Checked before a Troca exists: "HTTPS" in capitals passes, an address without a host does
    // not.
    if (requisicao.endereco.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || requisicao.endereco.host().isEmpty())
        throw ErroPlataforma(SoHttps(requisicao.endereco));
    auto troca = std::make_unique<Troca>(m_sessao->motor, requisicao.receptor, requisicao.cabecalhos);
    // A post with an empty body still passes a pointer, which keeps null for requests that are not
    // posts.
    troca->Iniciar(requisicao.endereco, requisicao.post ? &requisicao.corpo : nullptr);
    return troca;
}

RespostaHttp ClienteHttp::Executar(const Requisicao &requisicao)
{
    const std::unique_ptr<Troca> troca = Iniciar(requisicao);
    // The post body lives through this wait, because the caller's Requisicao lasts until Executar
    // returns.
    m_sessao->motor.Aguardar([&] { return troca->Terminada(); });
    return troca->Resultado();
}
