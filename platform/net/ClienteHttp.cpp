#include "platform/net/ClienteHttp.h"

#include "CertificadosCa.h"
#include "ConducaoCurl.h"
#include "MensagensDeRede.h"
#include "platform/Erro.h"
#include "platform/text/Codificacao.h"

#include <curl/curl.h>

namespace {

void IniciarCurl()
{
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
    QByteArray corpo;                    // of a post
    ReceptorDoCorpo *receptor = nullptr; // else the body is held in memory
    qsizetype limiteDoCorpo = 0;
    QList<QByteArray> cabecalhos;
};

QByteArray RespostaHttp::Cabecalho(QByteArrayView nome) const
{
    for (const auto &[chave, valor] : cabecalhos) {
        if (QByteArrayView(chave).compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return {};
}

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
    m_sessao = std::make_unique<Sessao>(arquivoCa, relogio, tempoLimiteMs);
}

ClienteHttp::~ClienteHttp() = default;

RespostaHttp ClienteHttp::Get(const QUrl &endereco, qsizetype limiteDoCorpo)
{
    return Executar({endereco, false, {}, nullptr, limiteDoCorpo, {}});
}

RespostaHttp ClienteHttp::Get(const QUrl &endereco, ReceptorDoCorpo &receptor, const QList<QByteArray> &cabecalhos)
{
    return Executar({endereco, false, {}, &receptor, 0, cabecalhos});
}

RespostaHttp ClienteHttp::Post(const QUrl &endereco, const QByteArray &corpo, ReceptorDoCorpo &receptor)
{
    return Executar({endereco, true, corpo, &receptor, 0, {}});
}

void ClienteHttp::Get(const QList<QUrl> &enderecos, qsizetype limiteDoCorpo,
                      const std::function<void(qsizetype indice, RespostaHttp resposta)> &aoChegar)
{
    // All go out before the first answer is waited for; one that cannot even
    // start fails in its turn, as if it had gone out.
    std::vector<std::unique_ptr<Troca>> trocas;
    std::vector<std::exception_ptr> recusas(size_t(enderecos.size()));
    for (qsizetype i = 0; i < enderecos.size(); ++i) {
        try {
            trocas.push_back(Iniciar({enderecos[i], false, {}, nullptr, limiteDoCorpo, {}}));
        } catch (const ErroPlataforma &) {
            trocas.emplace_back();
            recusas[size_t(i)] = std::current_exception();
        }
    }
    for (size_t i = 0; i < trocas.size(); ++i) {
        if (recusas[i])
            std::rethrow_exception(recusas[i]);
        Troca &troca = *trocas[i];
        m_sessao->motor.Aguardar([&] { return troca.Terminada(); });
        RespostaHttp resposta = troca.Resultado();
        trocas[i].reset(); // the answer is all that stays of it
        aoChegar(qsizetype(i), std::move(resposta));
    }
}

std::unique_ptr<Troca> ClienteHttp::Iniciar(const Requisicao &requisicao)
{
    if (requisicao.endereco.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || requisicao.endereco.host().isEmpty())
        throw ErroPlataforma(SoHttps(requisicao.endereco));
    auto troca = std::make_unique<Troca>(m_sessao->motor, requisicao.receptor, requisicao.limiteDoCorpo, requisicao.cabecalhos);
    troca->Iniciar(requisicao.endereco, requisicao.post ? &requisicao.corpo : nullptr);
    return troca;
}

RespostaHttp ClienteHttp::Executar(const Requisicao &requisicao)
{
    const std::unique_ptr<Troca> troca = Iniciar(requisicao);
    m_sessao->motor.Aguardar([&] { return troca->Terminada(); });
    return troca->Resultado();
}
