#include "ClienteHttp.h"

#include "Codificacao.h"
#include "Erro.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTimer>

#include <zlib.h>

namespace {

// A receiver gets a block when this much has arrived or this long has
// passed, so a fast transfer is not slowed by handling tiny blocks and a
// slow one still moves the bar and lets the window react.
constexpr qint64 BlocoMinimo = 1024 * 1024;
constexpr qint64 IntervaloMaximoMs = 50;
// Bounds what the socket takes in ahead of the receiver.
constexpr qint64 BufferDoSocket = 4 * 1024 * 1024;
constexpr qsizetype LimiteDoCabecalho = 256 * 1024;

QString MensagemDoSocket(const QSslSocket &socket, const QList<QSslError> &errosTls, const QString &servidor)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Conexão recusada pelo servidor %1").arg(servidor);
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("Servidor %1 não encontrado (verifique a conexão com a internet)").arg(servidor);
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("Falha na conexão segura com %1: %2")
            .arg(servidor, errosTls.isEmpty() ? socket.errorString() : errosTls.first().errorString());
    default:
        return QStringLiteral("Falha na comunicação com %1: %2").arg(servidor, socket.errorString());
    }
}

QString RespostaInvalida(const QString &servidor)
{
    return QStringLiteral("Resposta inválida do servidor %1").arg(servidor);
}

QString EncerrouAntes(const QString &servidor)
{
    return QStringLiteral("O servidor %1 encerrou a conexão antes do fim da resposta").arg(servidor);
}

// Unpacks a gzip or deflate body as it arrives.
class Descompressor final
{
public:
    explicit Descompressor(bool deflate) : m_deflate(deflate) {}
    ~Descompressor()
    {
        if (m_iniciado)
            inflateEnd(&m_z);
    }
    Descompressor(const Descompressor &) = delete;
    Descompressor &operator=(const Descompressor &) = delete;

    void Alimentar(QByteArrayView entrada, QByteArray &saida)
    {
        if (entrada.isEmpty())
            return;
        if (!m_iniciado) {
            // "deflate" should be zlib-wrapped, but some servers send it raw.
            const auto b0 = uchar(entrada[0]);
            const bool zlib = entrada.size() < 2 || ((b0 & 0x0F) == 8 && ((b0 << 8) | uchar(entrada[1])) % 31 == 0);
            const int janela = m_deflate ? (zlib ? 15 : -15) : 15 + 16;
            if (inflateInit2(&m_z, janela) != Z_OK)
                throw ErroPlataforma(QStringLiteral("Falha ao descompactar a resposta"));
            m_iniciado = true;
        }
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(entrada.data()));
        m_z.avail_in = uInt(entrada.size());
        while (m_z.avail_in > 0) {
            char bloco[64 * 1024];
            m_z.next_out = reinterpret_cast<Bytef *>(bloco);
            m_z.avail_out = sizeof bloco;
            const int r = inflate(&m_z, Z_NO_FLUSH);
            saida.append(bloco, qsizetype(sizeof bloco - m_z.avail_out));
            if (r == Z_STREAM_END) {
                if (m_z.avail_in == 0 || inflateReset(&m_z) != Z_OK) // a further gzip member may follow
                    break;
            } else if (r != Z_OK && r != Z_BUF_ERROR) {
                throw ErroPlataforma(QStringLiteral("A resposta compactada do servidor está corrompida"));
            }
        }
    }

private:
    bool m_deflate; // else gzip
    z_stream m_z{};
    bool m_iniciado = false;
};

// One request and its answer, on a connection of its own.
class Troca final
{
public:
    Troca(const QSslConfiguration &ssl, QNetworkCookieJar &cookies, int tempoLimiteMs, ReceptorDoCorpo *receptor)
        : m_ssl(ssl), m_cookies(cookies), m_tempoLimiteMs(tempoLimiteMs), m_receptor(receptor)
    {
    }

    // The answer; `redirecionamento` tells a 3xx with Location, whose body is not read.
    RespostaHttp Executar(const QByteArray &metodo, const QUrl &endereco, const QByteArray &corpo, bool &redirecionamento);

private:
    void Acordar();
    void Consumir(QByteArrayView dados);
    void LerCabecalho(QByteArrayView cabecalho);
    void ConsumirPedacos(QByteArrayView dados);
    void Entregar(QByteArrayView bytes);
    void Descarregar();
    void Terminar();

    enum class Enquadramento { Nenhum, Tamanho, Pedacos, AteFechar };
    enum class EstadoDoPedaco { Tamanho, Dados, FimDosDados, Trailers };

    const QSslConfiguration &m_ssl;
    QNetworkCookieJar &m_cookies;
    int m_tempoLimiteMs;
    ReceptorDoCorpo *m_receptor;

    QSslSocket m_socket;
    QEventLoop m_laco;
    QTimer m_relogio;
    QUrl m_endereco;
    QByteArray m_metodo;
    QList<QSslError> m_errosTls;

    RespostaHttp m_resposta;
    QByteArray m_cabecalho;
    bool m_cabecalhoLido = false;
    bool m_redirecionamento = false;
    Enquadramento m_enquadramento = Enquadramento::AteFechar;
    qint64 m_anunciado = -1; // Content-Length, read once from the head
    qint64 m_restante = 0;
    EstadoDoPedaco m_estadoDoPedaco = EstadoDoPedaco::Tamanho;
    QByteArray m_linhaDoPedaco;
    std::unique_ptr<Descompressor> m_descompressor;
    QByteArray m_pendente;
    QElapsedTimer m_desdeOUltimoBloco;
    qint64 m_lidos = 0;
    QByteArray m_entrada; // arrived, not yet consumed
    bool m_concluido = false;
    bool m_fechado = false;
    bool m_acordado = false;
    std::exception_ptr m_falha;
};

RespostaHttp Troca::Executar(const QByteArray &metodo, const QUrl &endereco, const QByteArray &corpo, bool &redirecionamento)
{
    m_endereco = endereco;
    m_metodo = metodo;
    const QString servidor = endereco.host();

    QByteArray alvo = endereco.path(QUrl::FullyEncoded).toLatin1();
    if (alvo.isEmpty())
        alvo = "/";
    if (endereco.hasQuery())
        alvo += '?' + endereco.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = endereco.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (endereco.port(443) != 443)
        host += ':' + QByteArray::number(endereco.port());
    QByteArray pedido = metodo + ' ' + alvo + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " + AgenteDoUsuario
        + "\r\nAccept: */*\r\nAccept-Encoding: gzip, deflate\r\nConnection: close\r\n";
    QByteArrayList cookies;
    for (const QNetworkCookie &cookie : m_cookies.cookiesForUrl(endereco))
        cookies.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    if (!cookies.isEmpty())
        pedido += "Cookie: " + cookies.join("; ") + "\r\n";
    if (metodo == "POST")
        pedido += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\n";
    pedido += "\r\n" + corpo;

    // The socket's signals only collect what arrives and wake the loop below;
    // the body is handled outside them, so a receiver that handles pending
    // events never runs inside the socket's own signal.
    m_relogio.setSingleShot(true);
    m_relogio.setInterval(m_tempoLimiteMs);
    QObject::connect(&m_relogio, &QTimer::timeout, &m_laco, [&] {
        m_falha = std::make_exception_ptr(ErroPlataforma(
            QStringLiteral("Tempo esgotado (%1 s) aguardando o servidor %2").arg(m_tempoLimiteMs / 1000.0).arg(servidor)));
        Acordar();
    });
    m_socket.setSslConfiguration(m_ssl);
    m_socket.setReadBufferSize(BufferDoSocket);
    QObject::connect(&m_socket, &QSslSocket::encrypted, &m_laco, [&] {
        m_relogio.start();
        m_socket.write(pedido);
    });
    QObject::connect(&m_socket, &QSslSocket::encryptedBytesWritten, &m_laco, [&] { m_relogio.start(); });
    QObject::connect(&m_socket, &QSslSocket::sslErrors, &m_laco, [&](const QList<QSslError> &erros) { m_errosTls = erros; });
    // Whatever the receiver has not taken yet stays in the socket, whose
    // bounded buffer then holds the sender back.
    auto colher = [&] {
        if (m_entrada.size() < BufferDoSocket)
            m_entrada += m_socket.read(BufferDoSocket - m_entrada.size());
    };
    QObject::connect(&m_socket, &QSslSocket::readyRead, &m_laco, [&] {
        m_relogio.start();
        colher();
        Acordar();
    });
    auto aoFechar = [&] {
        colher();
        m_fechado = true;
        Acordar();
    };
    QObject::connect(&m_socket, &QSslSocket::disconnected, &m_laco, aoFechar);
    QObject::connect(&m_socket, &QSslSocket::errorOccurred, &m_laco, [&](QAbstractSocket::SocketError erro) {
        if (erro == QAbstractSocket::RemoteHostClosedError && m_socket.isEncrypted()) {
            aoFechar();
        } else if (!m_falha && !m_fechado) {
            m_falha = std::make_exception_ptr(ErroPlataforma(MensagemDoSocket(m_socket, m_errosTls, servidor)));
            Acordar();
        }
    });

    m_desdeOUltimoBloco.start();
    m_relogio.start();
    m_socket.connectToHostEncrypted(endereco.host(), quint16(endereco.port(443)));
    const auto encerrar = qScopeGuard([&] {
        m_relogio.stop();
        m_socket.abort();
    });
    while (!m_concluido) {
        colher();
        if (m_entrada.isEmpty() && !m_fechado && !m_falha) {
            m_acordado = false;
            m_laco.exec(QEventLoop::ExcludeUserInputEvents);
            if (!m_acordado) {
                // The application is quitting, which ends every event loop: what
                // arrived so far must not pass for the whole answer.
                throw ErroPlataforma(QStringLiteral("A transferência foi interrompida porque o programa está sendo encerrado"));
            }
        }
        if (m_falha)
            std::rethrow_exception(m_falha);
        if (!m_entrada.isEmpty()) {
            Consumir(std::exchange(m_entrada, {}));
            continue;
        }
        if (m_fechado && m_socket.bytesAvailable() == 0) {
            if (!m_cabecalhoLido || m_enquadramento != Enquadramento::AteFechar)
                throw ErroPlataforma(EncerrouAntes(servidor));
            Terminar();
        }
    }
    redirecionamento = m_redirecionamento;
    return m_resposta;
}

void Troca::Acordar()
{
    m_acordado = true;
    m_laco.quit();
}

void Troca::Consumir(QByteArrayView dados)
{
    if (!m_cabecalhoLido) {
        m_cabecalho.append(dados);
        const qsizetype fim = m_cabecalho.indexOf("\r\n\r\n");
        if (fim < 0) {
            if (m_cabecalho.size() > LimiteDoCabecalho)
                throw ErroPlataforma(RespostaInvalida(m_endereco.host()));
            return;
        }
        const QByteArray resto = m_cabecalho.mid(fim + 4);
        LerCabecalho(QByteArrayView(m_cabecalho).first(fim));
        m_cabecalho.clear();
        if (!m_cabecalhoLido) { // an interim 1xx answer: the real head follows
            Consumir(resto);
            return;
        }
        if (!m_concluido && !resto.isEmpty())
            Consumir(resto);
        return;
    }
    switch (m_enquadramento) {
    case Enquadramento::Nenhum:
        break;
    case Enquadramento::Tamanho: {
        const qsizetype parte = qsizetype(std::min<qint64>(m_restante, dados.size()));
        Entregar(dados.first(parte));
        m_restante -= parte;
        if (m_restante == 0)
            Terminar();
        break;
    }
    case Enquadramento::AteFechar:
        Entregar(dados);
        break;
    case Enquadramento::Pedacos:
        ConsumirPedacos(dados);
        break;
    }
}

void Troca::LerCabecalho(QByteArrayView cabecalho)
{
    QList<QByteArray> linhas = cabecalho.toByteArray().split('\n');
    for (QByteArray &linha : linhas) {
        if (linha.endsWith('\r'))
            linha.chop(1);
    }
    const QList<QByteArray> partes = linhas.value(0).split(' ');
    bool ok = false;
    const int status = partes.value(1).toInt(&ok);
    if (!linhas.value(0).startsWith("HTTP/") || !ok)
        throw ErroPlataforma(RespostaInvalida(m_endereco.host()));
    if (status >= 100 && status < 200)
        return;
    m_cabecalhoLido = true;
    m_resposta.status = status;
    m_resposta.endereco = m_endereco;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const qsizetype doisPontos = linhas[i].indexOf(':');
        if (doisPontos <= 0)
            continue;
        const QByteArray nome = linhas[i].left(doisPontos).trimmed();
        const QByteArray valor = linhas[i].mid(doisPontos + 1).trimmed();
        m_resposta.cabecalhos.append({nome, valor});
        if (nome.compare("set-cookie", Qt::CaseInsensitive) == 0)
            m_cookies.setCookiesFromUrl(QNetworkCookie::parseCookies(valor), m_endereco);
    }

    if (status >= 300 && status < 400 && !m_resposta.Cabecalho("location").isEmpty()) {
        m_redirecionamento = true;
        m_concluido = true; // its body is of no use
        return;
    }
    const QByteArray transferencia = m_resposta.Cabecalho("transfer-encoding").toLower();
    m_anunciado = m_resposta.TamanhoAnunciado();
    if (m_metodo == "HEAD" || status == 204 || status == 304)
        m_enquadramento = Enquadramento::Nenhum;
    else if (transferencia.contains("chunked"))
        m_enquadramento = Enquadramento::Pedacos;
    else if (m_anunciado >= 0)
        m_enquadramento = Enquadramento::Tamanho;
    else
        m_enquadramento = Enquadramento::AteFechar;
    m_restante = m_anunciado;
    const QByteArray codificacao = m_resposta.Cabecalho("content-encoding").trimmed().toLower();
    if (codificacao == "gzip" || codificacao == "x-gzip" || codificacao == "deflate")
        m_descompressor = std::make_unique<Descompressor>(codificacao == "deflate");

    if (m_receptor) {
        m_receptor->aoComecar(m_resposta);
        if (status < 300)
            m_receptor->aoProgredir(m_anunciado, 0);
    }
    if (m_enquadramento == Enquadramento::Nenhum || (m_enquadramento == Enquadramento::Tamanho && m_restante == 0))
        Terminar();
}

void Troca::ConsumirPedacos(QByteArrayView dados)
{
    while (!dados.isEmpty() && !m_concluido) {
        if (m_estadoDoPedaco == EstadoDoPedaco::Dados) {
            const qsizetype parte = qsizetype(std::min<qint64>(m_restante, dados.size()));
            Entregar(dados.first(parte));
            dados = dados.sliced(parte);
            m_restante -= parte;
            if (m_restante == 0)
                m_estadoDoPedaco = EstadoDoPedaco::FimDosDados;
            continue;
        }
        // The other states read one line at a time.
        const qsizetype fim = dados.indexOf('\n');
        m_linhaDoPedaco.append(dados.first(fim < 0 ? dados.size() : fim));
        if (m_linhaDoPedaco.size() > LimiteDoCabecalho)
            throw ErroPlataforma(RespostaInvalida(m_endereco.host()));
        if (fim < 0)
            return;
        dados = dados.sliced(fim + 1);
        QByteArray linha = m_linhaDoPedaco.trimmed();
        m_linhaDoPedaco.clear();
        switch (m_estadoDoPedaco) {
        case EstadoDoPedaco::Tamanho: {
            bool ok = false;
            m_restante = linha.split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || m_restante < 0)
                throw ErroPlataforma(RespostaInvalida(m_endereco.host()));
            m_estadoDoPedaco = m_restante == 0 ? EstadoDoPedaco::Trailers : EstadoDoPedaco::Dados;
            break;
        }
        case EstadoDoPedaco::FimDosDados:
            m_estadoDoPedaco = EstadoDoPedaco::Tamanho;
            break;
        case EstadoDoPedaco::Trailers:
            if (linha.isEmpty())
                Terminar();
            break;
        case EstadoDoPedaco::Dados:
            break;
        }
    }
}

void Troca::Entregar(QByteArrayView bytes)
{
    if (!m_receptor) {
        if (m_descompressor)
            m_descompressor->Alimentar(bytes, m_resposta.corpo);
        else
            m_resposta.corpo.append(bytes);
        return;
    }
    // In slices, so that a large arrival still moves the bar step by step.
    while (!bytes.isEmpty()) {
        const QByteArrayView parte = bytes.first(std::min<qsizetype>(bytes.size(), BlocoMinimo));
        bytes = bytes.sliced(parte.size());
        if (m_descompressor)
            m_descompressor->Alimentar(parte, m_pendente);
        else
            m_pendente.append(parte);
        if (m_pendente.size() >= BlocoMinimo || m_desdeOUltimoBloco.hasExpired(IntervaloMaximoMs))
            Descarregar();
    }
}

void Troca::Descarregar()
{
    m_desdeOUltimoBloco.restart();
    if (!m_receptor || m_pendente.isEmpty())
        return;
    const QByteArray bloco = std::exchange(m_pendente, {});
    m_receptor->aoReceber(bloco);
    m_lidos += bloco.size();
    if (m_resposta.status < 300)
        m_receptor->aoProgredir(m_anunciado, m_lidos);
}

void Troca::Terminar()
{
    Descarregar();
    m_concluido = true;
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
    return DecodificarCharset(charset, corpo);
}

ClienteHttp::ClienteHttp(const QString &arquivoCa, int tempoLimiteMs)
    : m_cookies(std::make_unique<QNetworkCookieJar>()), m_ssl(QSslConfiguration::defaultConfiguration()),
      m_tempoLimiteMs(tempoLimiteMs)
{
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
        if (endereco.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || endereco.host().isEmpty())
            throw ErroPlataforma(QStringLiteral("Endereço recusado (só HTTPS é aceito): %1").arg(endereco.toDisplayString()));
        bool redirecionamento = false;
        Troca troca(m_ssl, *m_cookies, m_tempoLimiteMs, receptor);
        RespostaHttp resposta = troca.Executar(metodo, endereco, corpo, redirecionamento);
        if (!redirecionamento)
            return resposta;

        if (redirecoes == MaximoDeRedirecionamentos)
            throw ErroPlataforma(QStringLiteral("Maximum number of redirections (%1) exceeded").arg(MaximoDeRedirecionamentos));
        endereco = endereco.resolved(QUrl::fromEncoded(resposta.Cabecalho("location")));
        if (resposta.status == 303 || (metodo == "POST" && (resposta.status == 301 || resposta.status == 302))) {
            metodo = "GET";
            corpo = {};
        }
    }
}
