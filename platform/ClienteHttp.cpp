#include "ClienteHttp.h"

#include "Erro.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QScopedValueRollback>
#include <QSslCertificate>
#include <QStringDecoder>

namespace {

constexpr qint64 TamanhoDoBloco = 1024 * 1024;
// Bounds what the network thread buffers ahead of us while a body streams.
constexpr qint64 BufferDeLeitura = 16 * 1024 * 1024;
// A receiver gets a block when this much has arrived or this long has
// passed, so a fast transfer is not slowed by handling tiny blocks and a
// slow one still moves the bar and lets the window react.
constexpr qint64 BlocoMinimo = 1024 * 1024;
constexpr qint64 IntervaloMaximoMs = 50;

struct ExcluirDepois
{
    void operator()(QNetworkReply *resposta) const { resposta->deleteLater(); }
};

// Qt reports HTTP error statuses as reply errors; for us they are answers.
bool ErroDeStatusHttp(QNetworkReply::NetworkError erro)
{
    return (erro >= QNetworkReply::ContentAccessDenied && erro <= QNetworkReply::UnknownContentError)
        || (erro >= QNetworkReply::InternalServerError && erro <= QNetworkReply::UnknownServerError);
}

QString MensagemDeFalha(const QNetworkReply &resposta, const QUrl &endereco, int tempoLimiteMs)
{
    const QString servidor = endereco.host();
    switch (resposta.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Conexão recusada pelo servidor %1").arg(servidor);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Servidor %1 não encontrado (verifique a conexão com a internet)").arg(servidor);
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Tempo esgotado (%1 s) aguardando o servidor %2").arg(tempoLimiteMs / 1000.0).arg(servidor);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("O servidor %1 encerrou a conexão antes do fim da resposta").arg(servidor);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Falha na conexão segura com %1: %2").arg(servidor, resposta.errorString());
    default:
        return QStringLiteral("Falha na comunicação com %1: %2").arg(servidor, resposta.errorString());
    }
}

} // namespace

QByteArray RespostaHttp::Cabecalho(QByteArrayView nome) const
{
    for (const auto &[chave, valor] : cabecalhos) {
        if (QByteArrayView(chave).compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return {};
}

qint64 RespostaHttp::TamanhoAnunciado() const
{
    bool ok = false;
    const qint64 tamanho = Cabecalho("content-length").trimmed().toLongLong(&ok);
    return ok ? tamanho : -1;
}

QString CorpoComoTexto(const QByteArray &corpo, const QByteArray &contentType)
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
    // Stateless: a sequence cut off at the end of the body is an error too.
    QStringDecoder decodificador(charset.constData(), QStringConverter::Flag::Stateless);
    if (!decodificador.isValid())
        throw ErroPlataforma(QStringLiteral("Invalid encoding name"));
    QString texto = decodificador.decode(corpo);
    if (decodificador.hasError())
        throw ErroPlataforma(QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page"));
    return texto;
}

ClienteHttp::ClienteHttp(const QString &arquivoCa, int tempoLimiteMs)
    : m_rede(std::make_unique<QNetworkAccessManager>()), m_ssl(QSslConfiguration::defaultConfiguration()),
      m_tempoLimiteMs(tempoLimiteMs)
{
    m_rede->setCookieJar(new QNetworkCookieJar(m_rede.get()));
    if (!arquivoCa.isEmpty()) {
        const QList<QSslCertificate> extras = QSslCertificate::fromPath(arquivoCa, QSsl::Pem);
        if (extras.isEmpty())
            throw ErroPlataforma(QStringLiteral("Nenhum certificado pôde ser lido de %1").arg(arquivoCa));
        m_ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() + extras);
    }
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

ClienteHttp::~ClienteHttp() = default;

RespostaHttp ClienteHttp::Get(const QUrl &endereco)
{
    return Executar("GET", endereco, {}, nullptr);
}

RespostaHttp ClienteHttp::Get(const QUrl &endereco, ReceptorDoCorpo &receptor)
{
    return Executar("GET", endereco, {}, &receptor);
}

RespostaHttp ClienteHttp::Post(const QUrl &endereco, const QByteArray &corpo, ReceptorDoCorpo &receptor)
{
    return Executar("POST", endereco, corpo.isNull() ? QByteArray("") : corpo, &receptor);
}

RespostaHttp ClienteHttp::Executar(QByteArray metodo, QUrl endereco, QByteArray corpo, ReceptorDoCorpo *receptor)
{
    for (int redirecoes = 0;; ++redirecoes) {
        // Every hop must stay on HTTPS: a redirect must not downgrade the transfer.
        if (endereco.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            throw ErroPlataforma(QStringLiteral("Endereço recusado (só HTTPS é aceito): %1").arg(endereco.toDisplayString()));

        QNetworkRequest pedido(endereco);
        pedido.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(AgenteDoUsuario));
        pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        pedido.setTransferTimeout(m_tempoLimiteMs);
        pedido.setSslConfiguration(m_ssl);
        std::unique_ptr<QNetworkReply, ExcluirDepois> resposta;
        if (metodo == "POST") {
            pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
            resposta.reset(m_rede->post(pedido, corpo));
        } else {
            resposta.reset(m_rede->get(pedido));
        }
        QNetworkReply *r = resposta.get();
        r->setReadBufferSize(BufferDeLeitura);

        RespostaHttp resultado;
        bool cabecalhoLido = false;
        bool respostaFinal = false;
        bool dentro = false;
        qint64 lidos = 0;
        std::exception_ptr falha;
        QElapsedTimer desdeOUltimoBloco;
        desdeOUltimoBloco.start();

        auto lerCabecalho = [&] {
            if (cabecalhoLido || !r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                return;
            cabecalhoLido = true;
            resultado.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            resultado.endereco = endereco;
            resultado.cabecalhos = r->rawHeaderPairs();
            respostaFinal = !(resultado.status >= 300 && resultado.status < 400 && !resultado.Cabecalho("location").isEmpty());
            if (respostaFinal && receptor) {
                receptor->aoComecar(resultado);
                if (resultado.status < 300)
                    receptor->aoProgredir(resultado.TamanhoAnunciado(), 0);
            }
        };
        auto lerCorpo = [&] {
            if (dentro || falha)
                return; // a nested event loop re-entered us; the outer call drains the rest
            QScopedValueRollback<bool> guarda(dentro, true);
            try {
                lerCabecalho();
                if (receptor && respostaFinal && !r->isFinished() && r->bytesAvailable() < BlocoMinimo
                    && !desdeOUltimoBloco.hasExpired(IntervaloMaximoMs))
                    return;
                desdeOUltimoBloco.restart();
                while (r->bytesAvailable() > 0) {
                    const QByteArray bloco = r->read(TamanhoDoBloco);
                    if (!respostaFinal)
                        continue; // a redirect's body is not kept
                    if (!receptor) {
                        resultado.corpo += bloco;
                        continue;
                    }
                    receptor->aoReceber(bloco);
                    lidos += bloco.size();
                    if (resultado.status < 300)
                        receptor->aoProgredir(resultado.TamanhoAnunciado(), lidos);
                }
            } catch (...) {
                falha = std::current_exception();
                r->abort();
            }
        };

        QEventLoop laco;
        QObject::connect(r, &QNetworkReply::metaDataChanged, &laco, lerCorpo);
        QObject::connect(r, &QNetworkReply::readyRead, &laco, lerCorpo);
        QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
        if (!r->isFinished())
            laco.exec(QEventLoop::ExcludeUserInputEvents);
        if (!r->isFinished()) {
            // The application is quitting, which ends every event loop: what
            // arrived so far must not pass for the whole answer.
            r->abort();
            throw ErroPlataforma(QStringLiteral("A transferência foi interrompida porque o programa está sendo encerrado"));
        }
        lerCorpo();
        if (falha)
            std::rethrow_exception(falha);
        if (r->error() != QNetworkReply::NoError && !ErroDeStatusHttp(r->error()))
            throw ErroPlataforma(MensagemDeFalha(*r, endereco, m_tempoLimiteMs));
        if (!cabecalhoLido)
            throw ErroPlataforma(QStringLiteral("Resposta inválida do servidor %1").arg(endereco.host()));
        if (respostaFinal)
            return resultado;

        if (redirecoes == MaximoDeRedirecionamentos)
            throw ErroPlataforma(QStringLiteral("Maximum number of redirections (%1) exceeded").arg(MaximoDeRedirecionamentos));
        endereco = endereco.resolved(QUrl::fromEncoded(resultado.Cabecalho("location")));
        if (resultado.status == 303 || (metodo == "POST" && (resultado.status == 301 || resultado.status == 302))) {
            metodo = "GET";
            corpo = {};
        }
    }
}
