#include "tests/support/HostHttps.h"

#include "tests/support/Certificados.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <zlib.h>

#include <algorithm>

#include <cstring>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

// Packs a body: gzip (15 + 16), zlib-wrapped deflate (15) or raw deflate (-15).
QByteArray Compactar(const QByteArray &dados, int janela)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, janela, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so the single call with Z_FINISH can pack the whole
    // body.
    QByteArray saida(int(deflateBound(&z, uLong(dados.size())) + 32), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return saida;
}

QByteArray TextoDoStatus(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// The largest plain write. Continuar stops adding to the socket once four of these, 1 MiB, are
// waiting.
constexpr qint64 BlocoDeEnvio = 256 * 1024;

// One connection: reads one request, writes one answer, closes.
class Conexao final : public QObject
{
public:
    Conexao(QSslSocket *socket, HostHttps &host, std::function<Rota(const Pedido &)> rotear)
        : m_socket(socket), m_host(host), m_rotear(std::move(rotear))
    {
        connect(m_socket, &QSslSocket::readyRead, this, &Conexao::Ler);
        connect(m_socket, &QSslSocket::encryptedBytesWritten, this, &Conexao::Continuar);
        connect(m_socket, &QSslSocket::disconnected, this, [this] {
            if (m_fechando)
                m_host.MarcarRespondido(m_pedido.alvo);
            m_socket->deleteLater();
            deleteLater();
        });
        connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_socket->state() != QAbstractSocket::ConnectedState) {
                m_socket->deleteLater();
                deleteLater();
            }
        });
    }

private:
    void Ler()
    {
        if (m_respondendo)
            return;
        m_entrada += m_socket->readAll();
        const qsizetype fimDoCabecalho = m_entrada.indexOf("\r\n\r\n");
        if (fimDoCabecalho < 0)
            return;
        Pedido pedido;
        const QList<QByteArray> linhas = m_entrada.left(fimDoCabecalho).split('\n');
        const QList<QByteArray> partes = linhas.value(0).trimmed().split(' ');
        pedido.metodo = partes.value(0);
        pedido.alvo = partes.value(1);
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const qsizetype doisPontos = linhas[i].indexOf(':');
            if (doisPontos > 0)
                pedido.cabecalhos.append({linhas[i].left(doisPontos).trimmed(), linhas[i].mid(doisPontos + 1).trimmed()});
        }
        const qint64 tamanho = pedido.Cabecalho("content-length").toLongLong();
        if (m_entrada.size() - (fimDoCabecalho + 4) < tamanho)
            return;
        pedido.corpo = m_entrada.mid(fimDoCabecalho + 4, tamanho);
        m_respondendo = true;
        m_pedido = pedido;
        m_rota = m_rotear(pedido);
        QTimer::singleShot(m_rota.atrasoMs, this, &Conexao::ResponderNaVez);
    }

    // Once the answers this one comes after are out, looked at as the host's events come.
    void ResponderNaVez()
    {
        if (std::all_of(m_rota.depoisDe.cbegin(), m_rota.depoisDe.cend(),
                        [this](const QByteArray &alvo) { return m_host.Respondido(alvo); })) {
            Responder();
            return;
        }
        QTimer::singleShot(1, this, &Conexao::ResponderNaVez);
    }

    void Responder()
    {
        if (!m_socket)
            return;
        if (!m_rota.bruto.isEmpty()) {
            EnviarPeca(0);
            return;
        }
        const QByteArray corpo = Compactado(m_rota.corpo, m_rota.compressao);
        m_corpo = corpo;
        m_total = m_rota.tamanhoGerado >= 0 ? m_rota.tamanhoGerado : corpo.size();
        const QByteArray faixa = m_pedido.Cabecalho("range");
        int status = m_rota.status;
        QByteArray extras;
        m_fim = m_total;
        if (m_rota.recusarFaixas && faixa.startsWith("bytes=")) {
            status = 416;
            extras += "Content-Range: bytes */" + QByteArray::number(m_total) + "\r\n";
            m_inicio = m_fim = 0;
        } else if (m_rota.faixas && faixa.startsWith("bytes=") && faixa.endsWith('-')) {
            m_inicio = std::min(faixa.mid(6).chopped(1).toLongLong(), m_total);
            status = 206;
            qint64 ultimo = m_rota.faixaAte > m_inicio ? std::min(m_rota.faixaAte, m_total) - 1 : m_total - 1;
            if (m_rota.pecaDaFaixa > 0)
                ultimo = std::min(ultimo, m_inicio + m_rota.pecaDaFaixa - 1);
            extras += "Content-Range: bytes " + QByteArray::number(m_inicio + m_rota.desvioDaFaixa) + '-' + QByteArray::number(ultimo) + '/'
                + QByteArray::number(m_total) + "\r\n";
            m_fim = (m_rota.corpoDaFaixa >= 0 ? std::min(m_inicio + m_rota.corpoDaFaixa, ultimo + 1) : ultimo + 1) + m_rota.excessoDaFaixa;
        }
        if (!m_rota.etags.isEmpty())
            extras += "ETag: " + m_rota.etags.value(m_rota.vez, m_rota.etags.last()) + "\r\n";
        QByteArray cabecalho = m_rota.interino ? "HTTP/1.1 100 Continue\r\n\r\n" : "";
        cabecalho += "HTTP/1.1 " + QByteArray::number(status) + ' ' + TextoDoStatus(status) + "\r\n" + extras;
        for (const auto &[nome, valor] : m_rota.cabecalhos)
            cabecalho += nome + ": " + valor + "\r\n";
        if (!m_rota.compressao.isEmpty())
            cabecalho += "Content-Encoding: " + m_rota.compressao.split('-').first() + "\r\n";
        if (m_rota.pedacos > 0)
            cabecalho += "Transfer-Encoding: chunked\r\n";
        if (m_rota.pedacos > 0 && m_rota.tamanhoAnunciado >= 0)
            cabecalho += "Content-Length: " + QByteArray::number(m_rota.tamanhoAnunciado) + "\r\n";
        else if (m_rota.pedacos <= 0 && !m_rota.semTamanho)
            cabecalho +=
                "Content-Length: " + QByteArray::number(m_rota.tamanhoAnunciado >= 0 ? m_rota.tamanhoAnunciado : m_fim - m_inicio) + "\r\n";
        cabecalho += "Connection: close\r\n\r\n";
        m_limite = m_rota.cortarEm >= 0 ? std::min(m_rota.cortarEm, m_fim) : m_fim;
        if (m_rota.vez < m_rota.cortes.size() && m_rota.cortes[m_rota.vez] >= m_inicio && m_rota.cortes[m_rota.vez] < m_fim) {
            m_limite = m_rota.cortes[m_rota.vez];
            m_cortando = true;
        }
        m_enviados = m_inicio;
        m_desdeOInicio.start();
        m_socket->write(cabecalho);
        Continuar();
    }

    // Sends one raw piece and schedules the next after `intervaloMs`. The list must not be empty,
    // which Responder has checked.
    void EnviarPeca(qsizetype i)
    {
        if (!m_socket)
            return;
        m_socket->write(m_rota.bruto[i]);
        if (i + 1 < m_rota.bruto.size()) {
            QTimer::singleShot(m_rota.intervaloMs, this, [this, i] { EnviarPeca(i + 1); });
            return;
        }
        // From here on Continuar does nothing but close, at once or when the queue has emptied.
        m_brutoEnviado = true;
        Continuar();
    }

    // Once every byte has reached the system.
    void FecharBruto() { Fechar(m_rota.fechamento); }
    void Fechar(Rota::Fechamento como)
    {
        // Not an end but a wait: Continuar comes back here on the next encryptedBytesWritten,
        // until both queues are empty. Closing earlier could lose bytes the route meant to
        // deliver.
        if (m_socket->bytesToWrite() > 0 || m_socket->encryptedBytesToWrite() > 0)
            return;
        m_fechando = true;
        switch (como) {
        // The connection stays open with nothing more to come; the counter lets a test know that
        // this point was reached.
        case Rota::Fechamento::Silencio: m_host.ContarSilencio(); return;
        case Rota::Fechamento::CloseNotify: m_socket->disconnectFromHost(); return;
        case Rota::Fechamento::Reset: {
            // Closing with a zero linger time sends a reset instead of a FIN.
            linger semEspera{};
            semEspera.l_onoff = 1;
            // The decltype is the system's own descriptor type, int on Unix and SOCKET on Windows;
            // the call inside it is not evaluated.
            setsockopt(decltype(socket(0, 0, 0))(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                       reinterpret_cast<const char *>(&semEspera), sizeof semEspera);
            break;
        }
        case Rota::Fechamento::SoFin:
            // The FIN goes out now, so the close_notify of abort() finds the way shut.
            shutdown(decltype(socket(0, 0, 0))(m_socket->socketDescriptor()), 1 /* SHUT_WR, SD_SEND */);
            break;
        }
        // Reset and SoFin meet here, after the socket has been prepared for its way of ending.
        m_socket->abort();
        m_socket->deleteLater();
        deleteLater();
    }

    void Continuar()
    {
        if (m_brutoEnviado && !m_fechando && m_socket) {
            FecharBruto();
            return;
        }
        if (m_cortando && !m_fechando && m_socket && m_enviados >= m_limite) {
            Fechar(m_rota.corte);
            return;
        }
        if (!m_respondendo || m_fechando || !m_socket || m_limite < 0)
            return;
        const qint64 bloco = m_rota.pedacos > 0 ? m_rota.pedacos : m_rota.bytesPorSegundo > 0 ? BlocoDeEnvio / 16 : BlocoDeEnvio;
        // At a set pace, only what the time so far allows goes out; the rest waits for a timer.
        const qint64 permitido =
            m_rota.bytesPorSegundo > 0 ? std::min(m_limite, m_inicio + m_rota.bytesPorSegundo * m_desdeOInicio.elapsed() / 1000) : m_limite;
        if (permitido < m_limite && !m_ritmoAgendado) {
            m_ritmoAgendado = true;
            QTimer::singleShot(10, this, [this] {
                m_ritmoAgendado = false;
                Continuar();
            });
        }
        while (m_enviados < permitido && m_socket->encryptedBytesToWrite() + m_socket->bytesToWrite() < 4 * BlocoDeEnvio) {
            const qint64 n = std::min(bloco, permitido - m_enviados);
            const QByteArray dados = m_rota.tamanhoGerado >= 0 ? ConteudoGerado(m_enviados, n) : m_corpo.mid(m_enviados, n);
            if (m_rota.pedacos > 0) // with an extension, as the grammar allows
                m_socket->write(QByteArray::number(n, 16) + ";parte=" + QByteArray::number(m_enviados) + "\r\n" + dados + "\r\n");
            else
                m_socket->write(dados);
            m_enviados += n;
        }
        if (m_enviados >= m_limite && m_cortando) {
            Fechar(m_rota.corte);
            return;
        }
        if (m_enviados >= m_limite) {
            if (m_rota.pedacos > 0 && m_rota.cortarEm < 0)
                m_socket->write("0\r\nX-Fim: sim\r\n\r\n");
            m_fechando = true;
            m_socket->disconnectFromHost();
        }
    }

    QPointer<QSslSocket> m_socket;
    HostHttps &m_host;
    std::function<Rota(const Pedido &)> m_rotear;
    QByteArray m_entrada;
    bool m_respondendo = false;
    bool m_fechando = false;
    Pedido m_pedido;
    Rota m_rota;
    QByteArray m_corpo;
    qint64 m_inicio = 0; // of the range asked for
    bool m_cortando = false;
    bool m_ritmoAgendado = false;
    QElapsedTimer m_desdeOInicio;
    qint64 m_total = 0;
    qint64 m_fim = 0; // where the body stops: the total, or the end of a range
    qint64 m_limite = -1;
    qint64 m_enviados = 0;
    bool m_brutoEnviado = false;
};

// The test servers answer on a thread of their own, so that the blocking
// client under test can talk to them from the test's thread.
quint16 EscutarEmThread(QTcpServer *servidor, QThread &thread, const char *quem)
{
    // Port 0 lets the system pick a free one, so several servers can run side by side.
    if (!servidor->listen(QHostAddress::LocalHost, 0))
        qFatal("%s não conseguiu escutar em 127.0.0.1", quem);
    // Moved after listen(), so a failure shows at once and the port is known, and before the
    // thread starts; connections are then accepted by that thread's event loop.
    servidor->moveToThread(&thread);
    thread.start();
    return servidor->serverPort();
}

void EncerrarEmThread(QTcpServer *servidor, QThread &thread)
{
    // The server and its sockets belong to the thread, so they are deleted there. The blocking
    // call makes sure of it before quit() stops the event loop that has to run the deletion.
    QMetaObject::invokeMethod(
        servidor, [servidor] { delete servidor; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

} // namespace

class ServidorDoHost final : public QTcpServer
{
public:
    ServidorDoHost(HostHttps &host, HostHttps::Certificado certificado) : m_host(host), m_certificado(certificado) {}

protected:
    void incomingConnection(qintptr descritor) override
    {
        const Certificados &c = Certificados::DoProcesso();
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descritor)) {
            delete socket;
            return;
        }
        switch (m_certificado) {
        case HostHttps::Certificado::Valido:
            socket->setLocalCertificate(c.servidor);
            socket->setPrivateKey(c.chaveDoServidor);
            break;
        case HostHttps::Certificado::AutoAssinado:
            socket->setLocalCertificate(c.autoAssinado);
            socket->setPrivateKey(c.chaveAutoAssinada);
            break;
        case HostHttps::Certificado::Vencido:
            socket->setLocalCertificate(c.vencido);
            socket->setPrivateKey(c.chaveVencida);
            break;
        case HostHttps::Certificado::OutroNome:
            socket->setLocalCertificate(c.outroNome);
            socket->setPrivateKey(c.chaveOutroNome);
            break;
        }
        socket->setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
        // Nobody keeps this pointer: the Conexao deletes itself when its socket ends. It is made
        // before encryption starts, so its signals are connected before any request can be
        // decrypted.
        new Conexao(socket, m_host, [this](const Pedido &p) { return m_host.RotaPara(p); });
        socket->startServerEncryption();
    }

private:
    HostHttps &m_host;
    HostHttps::Certificado m_certificado;
};

Rota RotaCom(const QByteArray &contentType, const QByteArray &corpo, int status)
{
    Rota rota;
    rota.status = status;
    rota.cabecalhos = {{"Content-Type", contentType}};
    rota.corpo = corpo;
    return rota;
}

QByteArray Compactado(const QByteArray &dados, const QByteArray &compressao)
{
    if (compressao == "gzip")
        return Compactar(dados, 15 + 16);
    if (compressao == "deflate")
        return Compactar(dados, 15);
    if (compressao == "deflate-bruto")
        return Compactar(dados, -15);
    // An empty or unknown name leaves the body as it is.
    return dados;
}

Rota RotaBruta(QList<QByteArray> pecas, Rota::Fechamento fechamento, int intervaloMs)
{
    Rota rota;
    rota.bruto = std::move(pecas);
    rota.fechamento = fechamento;
    rota.intervaloMs = intervaloMs;
    return rota;
}

QByteArray Pedido::Cabecalho(QByteArrayView nome) const
{
    // The first header with the name wins, whatever its case; a missing one gives an empty array.
    for (const auto &[chave, valor] : cabecalhos) {
        if (QByteArrayView(chave).compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return {};
}

// A byte depends on its position alone, so any range can be made by itself and compared with the
// same stretch of the whole body.
QByteArray ConteudoGerado(qint64 inicio, qint64 tamanho)
{
    // Periodic, with a period that no block size divides, and copied from a
    // table: the host must serve faster than any client reads.
    constexpr qint64 Periodo = 1024 * 1024 + 7;
    // Two periods long, so that up to one period can be copied from any offset: from the last one,
    // Periodo - 1, the copy ends at 2 * Periodo - 1, still inside the table.
    static const QByteArray tabela = [] {
        QByteArray t(2 * Periodo, Qt::Uninitialized);
        for (qint64 i = 0; i < t.size(); ++i)
            t[i] = char(((i % Periodo) * 31 + ((i % Periodo) >> 12)) & 0xFF);
        return t;
    }();
    QByteArray dados(tamanho, Qt::Uninitialized);
    for (qint64 feito = 0; feito < tamanho;) {
        const qint64 deslocamento = (inicio + feito) % Periodo;
        const qint64 n = std::min(tamanho - feito, Periodo);
        std::memcpy(dados.data() + feito, tabela.constData() + deslocamento, size_t(n));
        feito += n;
    }
    return dados;
}

HostHttps::HostHttps(Certificado certificado) : m_thread(std::make_unique<QThread>())
{
    // Makes the certificates before the server's thread can receive a connection, so no client
    // waits for them.
    Certificados::DoProcesso();
    m_servidor = new ServidorDoHost(*this, certificado);
    m_porta = EscutarEmThread(m_servidor, *m_thread, "o host de teste");
}

HostHttps::~HostHttps()
{
    // The server refers to this host and its mutex, so it must be gone before the members are
    // destroyed.
    EncerrarEmThread(m_servidor, *m_thread);
}

QString HostHttps::Url(const QString &alvo) const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_porta) + alvo;
}

QString HostHttps::ArquivoCa()
{
    return Certificados::DoProcesso().arquivoCa;
}

void HostHttps::Definir(const QByteArray &alvo, const Rota &rota)
{
    QMutexLocker trava(&m_mutex);
    m_rotas.insert(alvo, rota);
    // A redefined route starts again at turn 0, and with it its lists of tags and cuts.
    m_vezes.remove(alvo);
}

// Defines `n` redirects in a row. With `/a`, 3 and `/b`: `/a` leads to `/redir/a/1`, that to
// `/redir/a/2`, and that to `/b`. The route of `fim` itself is set separately, and an `n` of 0
// defines nothing.
void HostHttps::DefinirCadeia(const QByteArray &inicio, int n, const QByteArray &fim)
{
    QByteArray anterior = inicio;
    for (int i = 1; i <= n; ++i) {
        const QByteArray proximo = i == n ? fim : "/redir" + inicio + '/' + QByteArray::number(i);
        Rota rota;
        rota.status = 302;
        rota.cabecalhos = {{"Location", proximo}};
        Definir(anterior, rota);
        anterior = proximo;
    }
}

QList<Pedido> HostHttps::Pedidos() const
{
    QMutexLocker trava(&m_mutex);
    // Returned as a copy made under the lock, so the caller can read it while the server goes on
    // logging.
    return m_pedidos;
}

void HostHttps::LimparPedidos()
{
    QMutexLocker trava(&m_mutex);
    m_pedidos.clear();
    m_respondidos.clear();
}

bool HostHttps::Respondido(const QByteArray &alvo) const
{
    QMutexLocker trava(&m_mutex);
    return m_respondidos.contains(alvo);
}

void HostHttps::MarcarRespondido(const QByteArray &alvo)
{
    QMutexLocker trava(&m_mutex);
    m_respondidos.append(alvo);
}

void HostHttps::LimparRotas()
{
    QMutexLocker trava(&m_mutex);
    m_rotas.clear();
    m_vezes.clear();
}

int HostHttps::Silencios() const
{
    QMutexLocker trava(&m_mutex);
    return m_silencios;
}

void HostHttps::ContarSilencio()
{
    QMutexLocker trava(&m_mutex);
    ++m_silencios;
}

// Runs on the server's thread. The request is logged first, so those answered with 403 or 404 are
// in the list too. A route for the full target, query included, goes before one for the bare path.
Rota HostHttps::RotaPara(const Pedido &pedido)
{
    QMutexLocker trava(&m_mutex);
    m_pedidos.append(pedido);
    Rota rota;
    if (auto it = m_rotas.constFind(pedido.alvo); it != m_rotas.cend()) {
        rota = *it;
        rota.vez = m_vezes[pedido.alvo]++;
    } else if (auto caminho = m_rotas.constFind(pedido.alvo.split('?').first()); caminho != m_rotas.cend()) {
        rota = *caminho;
        // Counted under the route's key, so `/a?x=1` and `/a?x=2` share the turns of a route `/a`.
        rota.vez = m_vezes[caminho.key()]++;
    } else {
        Rota naoEncontrado;
        naoEncontrado.status = 404;
        naoEncontrado.cabecalhos = {{"Content-Type", "text/html; charset=utf-8"}};
        naoEncontrado.corpo = "<html><title>Not Found</title></html>";
        return naoEncontrado;
    }
    // The turn has been counted by now, so a request refused for its cookie still uses one up.
    if (!rota.exigirCookie.isEmpty() && !pedido.Cabecalho("cookie").contains(rota.exigirCookie)) {
        Rota semCookie;
        semCookie.status = 403;
        semCookie.corpo = "cookie ausente";
        return semCookie;
    }
    return rota;
}

namespace {

// One proxy client: its request head, then a tunnel to the target.
class Tunel final : public QObject
{
public:
    Tunel(QTcpSocket *cliente, std::function<void(const QByteArray &)> registrar, ProxyConnect::Modo modo)
        : m_cliente(cliente), m_registrar(std::move(registrar)), m_modo(modo)
    {
        connect(m_cliente, &QTcpSocket::readyRead, this, &Tunel::DoCliente);
        connect(m_cliente, &QTcpSocket::disconnected, this, &Tunel::Encerrar);
    }

private:
    void DoCliente()
    {
        // Once a target exists the request head is over, and the client's bytes pass on without
        // being looked at.
        if (m_alvo) {
            m_alvo->write(m_cliente->readAll());
            return;
        }
        m_entrada += m_cliente->readAll();
        const qsizetype fim = m_entrada.indexOf("\r\n\r\n");
        if (fim < 0)
            return;
        const QByteArray linha = m_entrada.left(m_entrada.indexOf("\r\n"));
        // Logged before the mode is applied, so requests that are cut or refused can be seen by
        // the test as well.
        m_registrar(linha);
        if (m_modo == ProxyConnect::Modo::Corta) {
            m_cliente->disconnectFromHost();
            return;
        }
        const QList<QByteArray> partes = linha.split(' ');
        const QByteArray destino = partes.value(1);
        const qsizetype doisPontos = destino.lastIndexOf(':');
        // Loopback only: this proxy must never reach out of the machine.
        if (m_modo == ProxyConnect::Modo::Recusa || partes.value(0) != "CONNECT" || destino.left(doisPontos) != "127.0.0.1") {
            m_cliente->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            m_cliente->disconnectFromHost();
            return;
        }
        // Bytes that came along with the head already belong to the tunnel and are passed on once
        // the target is connected.
        const QByteArray resto = m_entrada.mid(fim + 4);
        m_alvo = new QTcpSocket(this);
        connect(m_alvo, &QTcpSocket::connected, this, [this, resto] {
            m_cliente->write("HTTP/1.1 200 Connection established\r\n\r\n");
            m_alvo->write(resto);
        });
        connect(m_alvo, &QTcpSocket::readyRead, this, [this] { m_cliente->write(m_alvo->readAll()); });
        connect(m_alvo, &QTcpSocket::disconnected, this, &Tunel::Encerrar);
        connect(m_alvo, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_alvo->state() != QAbstractSocket::ConnectedState)
                Encerrar();
        });
        m_alvo->connectToHost(QHostAddress::LocalHost, quint16(destino.mid(doisPontos + 1).toUInt()));
    }

    // Either side can end the tunnel, and closing one may bring the signal back here, so the flag
    // lets the work be done once.
    void Encerrar()
    {
        if (m_encerrado)
            return;
        m_encerrado = true;
        // Hands over what the target sent last, before the client's side is closed.
        if (m_alvo)
            m_cliente->write(m_alvo->readAll());
        m_cliente->disconnectFromHost();
        if (m_alvo)
            m_alvo->disconnectFromHost();
        // The client socket is a child of the server and needs its own deletion; the target is a
        // child of this object and goes with it.
        m_cliente->deleteLater();
        deleteLater();
    }

    QTcpSocket *m_cliente;
    std::function<void(const QByteArray &)> m_registrar;
    ProxyConnect::Modo m_modo;
    QByteArray m_entrada;
    QTcpSocket *m_alvo = nullptr;
    bool m_encerrado = false;
};

} // namespace

class ServidorDoProxy final : public QTcpServer
{
public:
    ServidorDoProxy(ProxyConnect &proxy, ProxyConnect::Modo modo, bool tls) : m_proxy(proxy), m_modo(modo), m_tls(tls) {}

protected:
    void incomingConnection(qintptr descritor) override
    {
        // A QSslSocket is a QTcpSocket too, so the Tunel works the same with and without TLS
        // towards the proxy.
        QTcpSocket *socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descritor)) {
            delete socket;
            return;
        }
        if (m_tls) {
            auto *seguro = static_cast<QSslSocket *>(socket);
            seguro->setLocalCertificate(Certificados::DoProcesso().servidor);
            seguro->setPrivateKey(Certificados::DoProcesso().chaveDoServidor);
            seguro->setPeerVerifyMode(QSslSocket::VerifyNone);
            seguro->startServerEncryption();
        }
        new Tunel(
            socket,
            [this](const QByteArray &linha) {
                // Runs on the proxy's thread, while the test may be reading the list through
                // Pedidos.
                QMutexLocker trava(&m_proxy.m_mutex);
                m_proxy.m_pedidos.append(linha);
            },
            m_modo);
    }

private:
    ProxyConnect &m_proxy;
    ProxyConnect::Modo m_modo;
    bool m_tls;
};

ProxyConnect::ProxyConnect(Modo modo, bool tls) : m_tls(tls), m_thread(std::make_unique<QThread>())
{
    Certificados::DoProcesso();
    m_servidor = new ServidorDoProxy(*this, modo, tls);
    m_porta = EscutarEmThread(m_servidor, *m_thread, "o proxy de teste");
}

ProxyConnect::~ProxyConnect()
{
    EncerrarEmThread(m_servidor, *m_thread);
}

QString ProxyConnect::Url() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1")).arg(m_porta);
}

QList<QByteArray> ProxyConnect::Pedidos() const
{
    QMutexLocker trava(&m_mutex);
    return m_pedidos;
}
