#include "HostHttps.h"

#include "Certificados.h"

#include <QMutexLocker>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <zlib.h>

#include <cstring>

namespace {

// Packs a body: gzip (15 + 16), zlib-wrapped deflate (15) or raw deflate (-15).
QByteArray Compactar(const QByteArray &dados, int janela)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, janela, 8, Z_DEFAULT_STRATEGY);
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
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

constexpr qint64 BlocoDeEnvio = 256 * 1024;

// One connection: reads one request, writes one answer, closes.
class Conexao final : public QObject
{
public:
    Conexao(QSslSocket *socket, HostHttps &host, std::function<Rota(const Pedido &)> rotear)
        : m_socket(socket), m_host(host), m_rotear(std::move(rotear))
    {
        (void)m_host;
        connect(m_socket, &QSslSocket::readyRead, this, &Conexao::Ler);
        connect(m_socket, &QSslSocket::encryptedBytesWritten, this, &Conexao::Continuar);
        connect(m_socket, &QSslSocket::disconnected, this, [this] { m_socket->deleteLater(); deleteLater(); });
        connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_socket->state() != QAbstractSocket::ConnectedState) { m_socket->deleteLater(); deleteLater(); }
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
        m_rota = m_rotear(pedido);
        QTimer::singleShot(m_rota.atrasoMs, this, &Conexao::Responder);
    }

    void Responder()
    {
        if (!m_socket)
            return;
        QByteArray corpo = m_rota.corpo;
        if (m_rota.compressao == "gzip")
            corpo = Compactar(corpo, 15 + 16);
        else if (m_rota.compressao == "deflate")
            corpo = Compactar(corpo, 15);
        else if (m_rota.compressao == "deflate-bruto")
            corpo = Compactar(corpo, -15);
        m_corpo = corpo;
        m_total = m_rota.tamanhoGerado >= 0 ? m_rota.tamanhoGerado : corpo.size();
        QByteArray cabecalho = m_rota.interino ? "HTTP/1.1 100 Continue\r\n\r\n" : "";
        cabecalho += "HTTP/1.1 " + QByteArray::number(m_rota.status) + ' ' + TextoDoStatus(m_rota.status) + "\r\n";
        for (const auto &[nome, valor] : m_rota.cabecalhos)
            cabecalho += nome + ": " + valor + "\r\n";
        if (!m_rota.compressao.isEmpty())
            cabecalho += "Content-Encoding: " + m_rota.compressao.split('-').first() + "\r\n";
        if (m_rota.pedacos > 0)
            cabecalho += "Transfer-Encoding: chunked\r\n";
        else if (!m_rota.semTamanho)
            cabecalho += "Content-Length: " + QByteArray::number(m_rota.tamanhoAnunciado >= 0 ? m_rota.tamanhoAnunciado : m_total) + "\r\n";
        cabecalho += "Connection: close\r\n\r\n";
        m_limite = m_rota.cortarEm >= 0 ? std::min(m_rota.cortarEm, m_total) : m_total;
        m_socket->write(cabecalho);
        Continuar();
    }

    void Continuar()
    {
        if (!m_respondendo || m_fechando || !m_socket || m_limite < 0)
            return;
        const qint64 bloco = m_rota.pedacos > 0 ? m_rota.pedacos : BlocoDeEnvio;
        while (m_enviados < m_limite && m_socket->encryptedBytesToWrite() + m_socket->bytesToWrite() < 4 * BlocoDeEnvio) {
            const qint64 n = std::min(bloco, m_limite - m_enviados);
            const QByteArray dados = m_rota.tamanhoGerado >= 0 ? ConteudoGerado(m_enviados, n) : m_corpo.mid(m_enviados, n);
            if (m_rota.pedacos > 0) // with an extension, as the grammar allows
                m_socket->write(QByteArray::number(n, 16) + ";parte=" + QByteArray::number(m_enviados) + "\r\n" + dados + "\r\n");
            else
                m_socket->write(dados);
            m_enviados += n;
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
    Rota m_rota;
    QByteArray m_corpo;
    qint64 m_total = 0;
    qint64 m_limite = -1;
    qint64 m_enviados = 0;
};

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
        const bool valido = m_certificado == HostHttps::Certificado::Valido;
        socket->setLocalCertificate(valido ? c.servidor : c.autoAssinado);
        socket->setPrivateKey(valido ? c.chaveDoServidor : c.chaveAutoAssinada);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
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

QByteArray Pedido::Cabecalho(QByteArrayView nome) const
{
    for (const auto &[chave, valor] : cabecalhos) {
        if (QByteArrayView(chave).compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return {};
}

QByteArray ConteudoGerado(qint64 inicio, qint64 tamanho)
{
    // Periodic, with a period that no block size divides, and copied from a
    // table: the host must serve faster than any client reads.
    constexpr qint64 Periodo = 1024 * 1024 + 7;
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
    Certificados::DoProcesso();
    m_servidor = new ServidorDoHost(*this, certificado);
    if (!m_servidor->listen(QHostAddress::LocalHost, 0))
        qFatal("o host de teste não conseguiu escutar em 127.0.0.1");
    m_porta = m_servidor->serverPort();
    m_servidor->moveToThread(m_thread.get());
    m_thread->start();
}

HostHttps::~HostHttps()
{
    QMetaObject::invokeMethod(m_servidor, [this] { delete m_servidor; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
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
}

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
    return m_pedidos;
}

void HostHttps::LimparPedidos()
{
    QMutexLocker trava(&m_mutex);
    m_pedidos.clear();
}

void HostHttps::LimparRotas()
{
    QMutexLocker trava(&m_mutex);
    m_rotas.clear();
}

Rota HostHttps::RotaPara(const Pedido &pedido)
{
    QMutexLocker trava(&m_mutex);
    m_pedidos.append(pedido);
    Rota rota;
    if (auto it = m_rotas.constFind(pedido.alvo); it != m_rotas.cend())
        rota = *it;
    else if (auto caminho = m_rotas.constFind(pedido.alvo.split('?').first()); caminho != m_rotas.cend())
        rota = *caminho;
    else
        {
        Rota naoEncontrado;
        naoEncontrado.status = 404;
        naoEncontrado.cabecalhos = {{"Content-Type", "text/html; charset=utf-8"}};
        naoEncontrado.corpo = "<html><title>Not Found</title></html>";
        return naoEncontrado;
    }
    if (!rota.exigirCookie.isEmpty() && !pedido.Cabecalho("cookie").contains(rota.exigirCookie))
        {
        Rota semCookie;
        semCookie.status = 403;
        semCookie.corpo = "cookie ausente";
        return semCookie;
    }
    return rota;
}
