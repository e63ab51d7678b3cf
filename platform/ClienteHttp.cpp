/*
 * Runs HTTPS requests through libcurl while the caller waits inside a Qt event loop. The client
 * owns a session with the shared cookie jar and certificates, and builds one single-use exchange
 * per request. There, socket notifiers and timers drive libcurl, whose callbacks parse each head
 * and then either decode the body into memory or hand it in blocks to a receiver. The request is
 * paused while the receiver runs. Errors thrown inside callbacks are stored and raised again once
 * the event loop has ended.
 */
#include "ClienteHttp.h"

#include "Codificacao.h"
#include "Erro.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>
#include <zlib.h>
#ifdef TAVOLUNE_TLS_OPENSSL
#include <openssl/ssl.h>
#endif

#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

// A receiver gets a block when this much has arrived or this long has
// passed, so a fast transfer is not slowed by handling tiny blocks and a
// slow one still moves the bar and lets the window react.
constexpr qsizetype BlocoMinimo = 1024 * 1024;
constexpr qint64 IntervaloMaximoMs = 50;
// The size asked of libcurl for its receive buffer, and the headroom Receber reserves beyond a
// full block.
constexpr long BufferDoCurl = 512 * 1024;
// Below libcurl's own ceiling, so that a flood of header lines (interim
// answers, cookies) ends with this program's message.
constexpr qsizetype LimiteDosCabecalhos = 256 * 1024;
// Codings stacked on one body; Comecar refuses a sixth.
constexpr int MaximoDeCodificacoes = 5;
// Bounds the read loop in Acao, so that a fast server cannot keep the event loop from its other
// events.
constexpr int LeiturasPorVez = 64;

// Uses a larger unit only when it divides evenly, so the text is exact: 3145728 gives "3 MiB",
// 2048 gives "2 KiB", and 1536 stays "1536 bytes".
QString Tamanho(qsizetype bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString RespostaInvalida(const QString &servidor)
{
    return QStringLiteral("Resposta inválida do servidor %1").arg(servidor);
}

QString EncerrouAntes(const QString &servidor)
{
    return QStringLiteral("O servidor %1 encerrou a conexão antes do fim da resposta").arg(servidor);
}

QString SoHttps(const QUrl &endereco)
{
    return QStringLiteral("Endereço recusado (só HTTPS é aceito): %1").arg(endereco.toDisplayString());
}

void IniciarCurl()
{
    // The static makes the global start happen once, even with several threads. A failed start is
    // remembered too, so later calls throw without trying again.
    static const CURLcode iniciado = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (iniciado != CURLE_OK)
        throw ErroPlataforma(QStringLiteral("Não foi possível iniciar a biblioteca de rede (libcurl)"));
}

// One gzip or deflate stage of a body held in memory. libcurl's own decoder
// cannot tell a stream cut before its end, so bodies in memory are decoded here.
class Inflador final
{
public:
    explicit Inflador(bool deflate) : m_deflate(deflate) {}
    ~Inflador()
    {
        if (m_iniciado)
            inflateEnd(&m_z);
    }
    // zlib's internal state points back at its z_stream, so a copied or moved object would not
    // work; the stages are therefore held by unique_ptr.
    Inflador(const Inflador &) = delete;
    Inflador &operator=(const Inflador &) = delete;

    // Decodes one piece of the stream and passes the output on in blocks of at most 64 KiB. The
    // zlib state lasts between calls, so the input may be cut at any byte.
    template<typename Saida>
    void Alimentar(QByteArrayView entrada, const QString &servidor, Saida &&saida)
    {
        if (entrada.isEmpty())
            return;
        if (!m_iniciado) {
            // "deflate" should be zlib-wrapped, but some servers send it raw.
            const auto b0 = uchar(entrada[0]);
            // A zlib header has 8 in the low four bits of its first byte, and its two bytes read
            // as one number divide by 31: 0x78 0x9C is 30876 = 31 * 996. With a single byte at
            // hand the check cannot be made, and zlib is assumed.
            const bool zlib = entrada.size() < 2 || ((b0 & 0x0F) == 8 && ((b0 << 8) | uchar(entrada[1])) % 31 == 0);
            // The sign and offset choose the wrapper: 15 is zlib, -15 raw deflate and 31 gzip,
            // each with the largest window of 32 KiB.
            if (inflateInit2(&m_z, m_deflate ? (zlib ? 15 : -15) : 15 + 16) != Z_OK)
                throw ErroPlataforma(QStringLiteral("Falha ao descompactar a resposta do servidor %1").arg(servidor));
            m_iniciado = true;
        }
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(entrada.data()));
        m_z.avail_in = uInt(entrada.size());
        while (m_z.avail_in > 0) {
            if (m_fim) { // a further gzip member follows
                // Input left after the end is legal only for gzip, where members may follow one
                // another; behind a deflate stream it counts as corruption.
                if (m_deflate || inflateReset(&m_z) != Z_OK)
                    throw ErroPlataforma(QStringLiteral("A resposta compactada do servidor %1 está corrompida").arg(servidor));
                m_fim = false;
            }
            char bloco[64 * 1024];
            m_z.next_out = reinterpret_cast<Bytef *>(bloco);
            m_z.avail_out = sizeof bloco;
            const int r = inflate(&m_z, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible in this round; it does not mean
            // damaged data.
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
                throw ErroPlataforma(QStringLiteral("A resposta compactada do servidor %1 está corrompida").arg(servidor));
            saida(QByteArrayView(bloco, qsizetype(sizeof bloco - m_z.avail_out)));
            m_fim = r == Z_STREAM_END;
        }
    }

    // A stage that never received a byte counts as complete, so an answer that names a coding but
    // has no body is accepted.
    bool Completo() const { return !m_iniciado || m_fim; }

private:
    bool m_deflate; // else gzip
    z_stream m_z{};
    bool m_iniciado = false;
    bool m_fim = false;
};

} // namespace

// What outlives a single request: the cookies and the certificate bundle that each Troca borrows.
struct ClienteHttp::Sessao
{
    CURLSH *compartilhado = nullptr; // the cookie jar of this client
    QByteArray cas;                  // the system's CAs and the extra ones, PEM; empty for libcurl's own

    Sessao() : compartilhado(curl_share_init())
    {
        if (!compartilhado)
            throw ErroPlataforma(QStringLiteral("Não foi possível iniciar a biblioteca de rede (libcurl)"));
        // Only cookies are shared. No lock callbacks are set, so requests on one client must not
        // run in parallel threads.
        curl_share_setopt(compartilhado, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    // libcurl refuses to free a share still in use by an easy handle, so each Troca must be gone
    // before its session.
    ~Sessao() { curl_share_cleanup(compartilhado); }
    Sessao(const Sessao &) = delete;
    Sessao &operator=(const Sessao &) = delete;
};

struct ClienteHttp::Requisicao
{
    QUrl endereco;
    bool post = false;
    QByteArray corpo;                    // of a post
    ReceptorDoCorpo *receptor = nullptr; // else the body is held in memory
    // Counts decoded bytes and applies only to a body held in memory.
    qsizetype limiteDoCorpo = 0;
};

namespace {

// One request on a multi handle of its own, driven by socket notifiers and
// timers of the caller's thread.
class Troca final
{
public:
    Troca(CURLSH *compartilhado, const QByteArray &cas, int tempoLimiteMs, ReceptorDoCorpo *receptor, qsizetype limiteDoCorpo);
    ~Troca();
    Troca(const Troca &) = delete;
    Troca &operator=(const Troca &) = delete;

    RespostaHttp Executar(const QUrl &endereco, const QByteArray *corpoPost);

private:
    struct Socket
    {
        std::unique_ptr<QSocketNotifier> leitura;
        std::unique_ptr<QSocketNotifier> escrita;
        int desejado = 0; // CURL_POLL_*
    };

    // libcurl takes plain function pointers, so its callbacks are static and find their object
    // through `eu`.
    static int AoSocket(CURL *, curl_socket_t s, int oQue, void *eu, void *);
    static int AoTemporizador(CURLM *, long ms, void *eu);
    static size_t AoCabecalho(char *dados, size_t, size_t n, void *eu);
    static size_t AoCorpo(char *dados, size_t, size_t n, void *eu);
#ifdef TAVOLUNE_TLS_OPENSSL
    static CURLcode AoContextoTls(CURL *, void *contexto, void *eu);
    static void AoEventoTls(const SSL *ssl, int onde, int valor);
#endif

    void Acao(curl_socket_t s, int eventos);
    void AplicarSocket(Socket &socket);
    void Pausar();
    void Retomar();
    void Falhar(std::exception_ptr falha);
    void Acordar();
    void LerCabecalho(QByteArrayView linha);
    void FimDoBloco();
    void Comecar();
    void Receber(QByteArrayView dados);
    void Inflar(size_t etapa, QByteArrayView dados);
    template<typename F>
    void NoReceptor(F &&f);
    void Guardar(QByteArrayView dados);
    void Descarregar();
    void VerificarRitmo();
    void ArmarRitmo();
    // Time charged to the server. If 40 s have passed and 30 s of them were spent inside the
    // receiver, this gives 10 s.
    qint64 TempoContado() const
    {
        return m_relogio.elapsed() - m_tempoExcluido;
    }
    QString Servidor() const;
    QString Mensagem(CURLcode codigo) const;

    CURLM *m_multi = nullptr;
    CURL *m_easy = nullptr;
    curl_slist *m_cabecalhosDoPedido = nullptr;
    char m_erro[CURL_ERROR_SIZE] = {};
    QByteArray m_proxy; // host of the proxy in use, for messages
    int m_tempoLimiteMs;
    ReceptorDoCorpo *m_receptor;
    qsizetype m_limiteDoCorpo;

    QEventLoop m_laco;
    QTimer m_temporizador; // libcurl's
    QTimer m_ritmo;        // the slow-transfer check
    QTimer m_descarga;     // hands a partial block over when the server pauses
    std::unordered_map<curl_socket_t, Socket> m_sockets;
    // Nesting depth of Pausar; libcurl may be driven only at zero.
    int m_pausas = 0;
    // What libcurl's timer still had to wait when the pause began, in ms, or -1 for no timer.
    // AoTemporizador replaces it if libcurl asks for another wait meanwhile.
    qint64 m_restanteDoTemporizador = -1;

    // The slow-transfer check: body bytes within the current stretch. Interim
    // answers and trailers are no progress.
    QElapsedTimer m_relogio;
    qint64 m_tempoExcluido = 0;
    // Measured on the TempoContado scale, not as plain elapsed time.
    qint64 m_inicioDoTrecho = 0;
    qint64 m_movidosNoInicio = 0;
    // Counts body bytes as they arrive, before any decoding.
    qint64 m_movidos = 0;

    // The answer being read and the last one complete.
    qsizetype m_bytesDeCabecalho = 0;
    // True between heads, when the next line must be a status line or a trailer.
    bool m_esperaStatus = true;
    bool m_podeHaverTrailers = false;
    // Fields of the head being read; FimDoBloco moves them into m_resposta unless the answer is an
    // interim one.
    QList<QPair<QByteArray, QByteArray>> m_bloco;
    RespostaHttp m_resposta;
    QString m_servidorDaResposta;
    bool m_comecou = false;
    std::vector<std::unique_ptr<Inflador>> m_infladores; // outermost coding first
    // Announced body size, or -1 when unknown, as with a chunked body.
    qint64 m_esperado = -1;
    qint64 m_lidos = 0;
    QByteArray m_pendente;
    QElapsedTimer m_desdeOUltimoBloco;

    bool m_ateFechar = false;         // the final answer's body ends when the connection does
    bool m_fechamentoTls = false;     // the server said so (close_notify)
    bool m_fechamentoVisivel = false; // this TLS library lets us see it

    // Cleared before each libcurl call in Acao and set by Receber, to show whether that call
    // brought body bytes.
    bool m_leuCorpo = false;
    bool m_concluido = false;
    CURLcode m_resultado = CURLE_OK;
    // Tells a quit made by Acordar from one made by the application closing.
    bool m_acordado = false;
    std::exception_ptr m_falha;
};

Troca::Troca(CURLSH *compartilhado, const QByteArray &cas, int tempoLimiteMs, ReceptorDoCorpo *receptor, qsizetype limiteDoCorpo)
    : m_multi(curl_multi_init()),
      m_easy(curl_easy_init()),
      m_tempoLimiteMs(tempoLimiteMs),
      m_receptor(receptor),
      m_limiteDoCorpo(limiteDoCorpo)
{
    if (!m_multi || !m_easy)
        throw ErroPlataforma(QStringLiteral("Não foi possível iniciar a biblioteca de rede (libcurl)"));
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Troca::AoSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Troca::AoTemporizador);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_temporizador.setSingleShot(true);
    // The special socket value tells libcurl that its own timer ran out. This also gives the
    // transfer its first push.
    QObject::connect(&m_temporizador, &QTimer::timeout, &m_laco, [this] { Acao(CURL_SOCKET_TIMEOUT, 0); });
    m_ritmo.setSingleShot(true);
    QObject::connect(&m_ritmo, &QTimer::timeout, &m_laco, [this] { VerificarRitmo(); });
    m_descarga.setSingleShot(true);
    m_descarga.setInterval(int(IntervaloMaximoMs));
    QObject::connect(&m_descarga, &QTimer::timeout, &m_laco, [this] {
        if (m_pausas > 0 || m_concluido || m_falha)
            return;
        // An exception must not travel through Qt's event loop, so it is stored for Executar to
        // raise.
        try {
            Descarregar();
        } catch (...) {
            Falhar(std::current_exception());
        }
    });

    CURL *e = m_easy;
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_erro);
    // Keeps libcurl from using signals, which affect the whole process and do not suit a program
    // with threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // LerCabecalho accepts only HTTP/1.0 and HTTP/1.1 status lines, so a newer protocol cannot be
    // enabled here alone.
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_USERAGENT, AgenteDoUsuario);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(MaximoDeRedirecionamentos));
    curl_easy_setopt(e, CURLOPT_SHARE, compartilhado);
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, ""); // cookies in memory only
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!cas.isEmpty()) {
        // libcurl keeps only a pointer to these bytes. They belong to the Sessao, which must stay
        // alive and unchanged until this easy handle is cleaned up.
        curl_blob blob{const_cast<char *>(cas.constData()), size_t(cas.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }
#ifdef Q_OS_WIN
    curl_easy_setopt(e, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
#endif
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(tempoLimiteMs));
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, BufferDoCurl);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Troca::AoCabecalho);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Troca::AoCorpo);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
#ifdef TAVOLUNE_TLS_OPENSSL
    // The option fails when libcurl runs on another TLS library. The flag then stays false, and
    // Executar does not hold a missing close_notify against the server.
    m_fechamentoVisivel = curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Troca::AoContextoTls) == CURLE_OK
        && curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, this) == CURLE_OK;
#endif
    if (!receptor) {
        // Bodies in memory are decoded here (see Inflador); a download keeps the bytes as served.
        m_cabecalhosDoPedido = curl_slist_append(nullptr, "Accept-Encoding: gzip, deflate");
        // As a plain header this only announces the codings; libcurl's own option would also
        // switch on its decoder. libcurl does not copy the list, so it is freed after the handle.
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_cabecalhosDoPedido);
    }
}

Troca::~Troca()
{
    // The easy handle leaves the multi handle before either is cleaned up. These calls may still
    // run AoSocket and AoTemporizador, which works because the members are destroyed only after
    // this body.
    curl_multi_remove_handle(m_multi, m_easy);
    curl_easy_cleanup(m_easy);
    curl_multi_cleanup(m_multi);
    curl_slist_free_all(m_cabecalhosDoPedido);
}

// The effective URL follows redirects, so messages name the host of the current hop and not the
// one first asked.
QString Troca::Servidor() const
{
    char *url = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &url);
    return url ? QUrl::fromEncoded(QByteArray(url)).host() : QString();
}

// Blocks until the final answer is complete, or throws. A Troca serves one request, since its
// completion flags and counters are not reset.
RespostaHttp Troca::Executar(const QUrl &endereco, const QByteArray *corpoPost)
{
    const QByteArray url = endereco.toEncoded();
    curl_easy_setopt(m_easy, CURLOPT_URL, url.constData());
    if (corpoPost) {
        // The size must be set before the body: COPYPOSTFIELDS copies that many bytes, and without
        // it would stop at the first zero byte.
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpoPost->size()));
        curl_easy_setopt(m_easy, CURLOPT_COPYPOSTFIELDS, corpoPost->constData());
    }

    // The system's proxy for the address; an empty one also keeps libcurl
    // from choosing one of its own from the environment.
    QByteArray proxy;
    // Only the system's first choice is used. An empty list yields a default proxy object, whose
    // type matches none below, so the connection is direct.
    const QNetworkProxy escolhido = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(endereco)).value(0);
    if (escolhido.type() == QNetworkProxy::HttpProxy || escolhido.type() == QNetworkProxy::HttpCachingProxy
        || escolhido.type() == QNetworkProxy::Socks5Proxy) {
        QUrl enderecoDoProxy;
        // The "h" in socks5h leaves the resolving of host names to the proxy.
        enderecoDoProxy.setScheme(escolhido.type() == QNetworkProxy::Socks5Proxy ? QStringLiteral("socks5h") : QStringLiteral("http"));
        enderecoDoProxy.setHost(escolhido.hostName());
        enderecoDoProxy.setPort(escolhido.port());
        proxy = enderecoDoProxy.toEncoded();
        // Set only when a proxy is used; Mensagem takes an empty name to mean a direct connection.
        m_proxy = escolhido.hostName().toUtf8();
    }
    curl_easy_setopt(m_easy, CURLOPT_PROXY, proxy.constData());
    const QByteArray usuario = escolhido.user().toUtf8();
    const QByteArray senha = escolhido.password().toUtf8();
    if (!proxy.isEmpty() && !usuario.isEmpty()) {
        curl_easy_setopt(m_easy, CURLOPT_PROXYUSERNAME, usuario.constData());
        curl_easy_setopt(m_easy, CURLOPT_PROXYPASSWORD, senha.constData());
    }
    curl_easy_setopt(m_easy, CURLOPT_HTTPPROXYTUNNEL, 1L);

    // The clock must run before ArmarRitmo and the callbacks read it.
    m_relogio.start();
    m_desdeOUltimoBloco.start();
    // Adding the handle makes libcurl ask for a timer through AoTemporizador; its timeout in the
    // event loop below starts the transfer.
    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK)
        throw ErroPlataforma(QStringLiteral("Não foi possível iniciar a biblioteca de rede (libcurl)"));
    ArmarRitmo();
    while (!m_concluido && !m_falha) {
        m_acordado = false;
        // Windows still repaint, but clicks and keys wait, so the user cannot start another action
        // in the middle of the request.
        m_laco.exec(QEventLoop::ExcludeUserInputEvents);
        if (!m_acordado) {
            // The application is quitting, which ends every event loop: what
            // arrived so far must not pass for the whole answer.
            throw ErroPlataforma(QStringLiteral("A transferência foi interrompida porque o programa está sendo encerrado"));
        }
    }
    // Comes before libcurl's result: a callback that failed also makes libcurl stop with a write
    // error, and the stored exception holds the real cause.
    if (m_falha)
        std::rethrow_exception(m_falha);
    if (m_resultado != CURLE_OK)
        throw ErroPlataforma(Mensagem(m_resultado));
    // libcurl takes a bare end of the connection for the end of such a body
    // when it runs on OpenSSL; a cut-off body must not pass for a whole one.
    if (m_ateFechar && m_fechamentoVisivel && !m_fechamentoTls)
        throw ErroPlataforma(EncerrouAntes(Servidor()));
    if (!m_comecou)
        Comecar(); // an answer without a body
    // A compressed body can arrive whole by its HTTP length and still end in the middle of its
    // stream.
    for (const auto &inflador : m_infladores) {
        if (!inflador->Completo())
            throw ErroPlataforma(QStringLiteral("A resposta compactada do servidor %1 está incompleta").arg(Servidor()));
    }
    // Hands over the last block, usually smaller than BlocoMinimo. It is reached only after the
    // checks above, so bytes still pending when the request fails are not delivered.
    Descarregar();
    return m_resposta;
}

void Troca::Acordar()
{
    m_acordado = true;
    m_laco.quit();
}

void Troca::Falhar(std::exception_ptr falha)
{
    // The first failure is kept, since later ones may be mere consequences of it.
    if (!m_falha)
        m_falha = std::move(falha);
    Acordar();
}

// Lets libcurl work on one socket or on its timer, then collects the result. Calls during a pause
// or after the end are ignored, because an event already queued may still arrive then.
void Troca::Acao(curl_socket_t s, int eventos)
{
    if (m_pausas > 0 || m_concluido || m_falha)
        return;
    int ativos = 0;
    // libcurl reads one TLS record per call; while records keep coming, read
    // on without a round through the event loop, which would cost more than
    // the record itself.
    for (int vezes = 0; vezes < LeiturasPorVez; ++vezes) {
        m_leuCorpo = false;
        curl_multi_socket_action(m_multi, s, eventos, &ativos);
        // Only a pure read event that brought body bytes is repeated; otherwise the next notifier
        // or timer decides when to go on.
        if (!m_leuCorpo || eventos != CURL_CSELECT_IN || m_pausas > 0 || m_falha)
            break;
    }
    int restantes = 0;
    while (CURLMsg *msg = curl_multi_info_read(m_multi, &restantes)) {
        if (msg->msg == CURLMSG_DONE) {
            // Done does not mean success: Executar still examines this code. The time check stops
            // here, as nothing more is expected from the server.
            m_resultado = msg->data.result;
            m_concluido = true;
            m_ritmo.stop();
            Acordar();
        }
    }
}

// libcurl reports here which events it wants on a socket. The notifiers are created on the first
// report and afterwards only switched on or off, until the socket is removed.
int Troca::AoSocket(CURL *, curl_socket_t s, int oQue, void *eu, void *)
{
    auto *troca = static_cast<Troca *>(eu);
    if (oQue == CURL_POLL_REMOVE) {
        // Possibly from inside this socket's own notifier signal.
        if (auto it = troca->m_sockets.find(s); it != troca->m_sockets.end()) {
            // Destroying a notifier during its own signal would crash, hence deleteLater. It is
            // disabled at once because the descriptor may be closed, and its number reused, before
            // the deletion happens.
            for (QSocketNotifier *notificador : {it->second.leitura.release(), it->second.escrita.release()}) {
                notificador->setEnabled(false);
                notificador->deleteLater();
            }
            troca->m_sockets.erase(it);
        }
        return 0;
    }
    Socket &socket = troca->m_sockets[s];
    if (!socket.leitura) {
        const auto descritor = qintptr(s);
        socket.leitura = std::make_unique<QSocketNotifier>(descritor, QSocketNotifier::Read);
        socket.escrita = std::make_unique<QSocketNotifier>(descritor, QSocketNotifier::Write);
        QObject::connect(socket.leitura.get(), &QSocketNotifier::activated, &troca->m_laco,
                         [troca, s] { troca->Acao(s, CURL_CSELECT_IN); });
        QObject::connect(socket.escrita.get(), &QSocketNotifier::activated, &troca->m_laco,
                         [troca, s] { troca->Acao(s, CURL_CSELECT_OUT); });
    }
    // Remembered as well as applied, so that Retomar can restore it after a pause.
    socket.desejado = oQue;
    troca->AplicarSocket(socket);
    return 0;
}

void Troca::AplicarSocket(Socket &socket)
{
    const bool ativo = m_pausas == 0;
    // The wishes are bits: CURL_POLL_INOUT is 3 and enables both notifiers, while CURL_POLL_IN is
    // 1 and enables reading alone.
    socket.leitura->setEnabled(ativo && (socket.desejado & CURL_POLL_IN));
    socket.escrita->setEnabled(ativo && (socket.desejado & CURL_POLL_OUT));
}

int Troca::AoTemporizador(CURLM *, long ms, void *eu)
{
    auto *troca = static_cast<Troca *>(eu);
    // A negative wait cancels the timer and zero means as soon as possible. During a pause the
    // wish is only noted, and Retomar starts the timer.
    if (troca->m_pausas > 0)
        troca->m_restanteDoTemporizador = ms;
    else if (ms < 0)
        troca->m_temporizador.stop();
    else
        troca->m_temporizador.start(int(std::min<long>(ms, std::numeric_limits<int>::max())));
    return 0;
}

// While a receiver runs (and may open a modal box), nothing of this request
// may run: libcurl is inside a call that cannot be entered again, and the
// time does not count against the server.
void Troca::Pausar()
{
    // Only the outermost pause stops the notifiers and timers; an inner one just raises the count.
    if (m_pausas++ > 0)
        return;
    for (auto &[s, socket] : m_sockets)
        AplicarSocket(socket);
    // Kept as remaining time, so libcurl's wait continues after the pause instead of having run
    // out during it.
    m_restanteDoTemporizador = m_temporizador.isActive() ? m_temporizador.remainingTime() : -1;
    m_temporizador.stop();
    m_ritmo.stop();
}

void Troca::Retomar()
{
    if (--m_pausas > 0)
        return;
    for (auto &[s, socket] : m_sockets)
        AplicarSocket(socket);
    if (m_restanteDoTemporizador >= 0)
        m_temporizador.start(int(m_restanteDoTemporizador));
    ArmarRitmo();
}

// Sets the check for the end of the current stretch. With a limit of 30000 ms, a stretch begun at
// 5000 and 12000 counted so far, it waits 23000 ms.
void Troca::ArmarRitmo()
{
    if (m_concluido || m_falha)
        return;
    m_ritmo.start(int(std::max<qint64>(0, m_inicioDoTrecho + m_tempoLimiteMs - TempoContado())));
}

// Fails a request that moved less than one byte a second over a whole stretch
// of the time limit: a server that trickles bytes or interim answers cannot
// hold it forever.
void Troca::VerificarRitmo()
{
    if (m_pausas > 0 || m_concluido || m_falha)
        return;
    const qint64 agora = TempoContado();
    // A timer may fire a little early; the check is then just armed again for the rest.
    if (agora - m_inicioDoTrecho >= m_tempoLimiteMs) {
        // A limit of 30000 ms asks for 30 bytes per stretch, and one of 500 ms for at least 1.
        // Bytes early in a stretch are enough for all of it, so a server that falls silent may be
        // noticed only after nearly two limits.
        if (m_movidos - m_movidosNoInicio < std::max<qint64>(1, m_tempoLimiteMs / 1000)) {
            Falhar(std::make_exception_ptr(ErroPlataforma(
                QStringLiteral("Tempo esgotado (%1 s) aguardando o servidor %2").arg(m_tempoLimiteMs / 1000.0).arg(Servidor()))));
            return;
        }
        m_inicioDoTrecho = agora;
        m_movidosNoInicio = m_movidos;
    }
    ArmarRitmo();
}

// An exception must not cross libcurl's C code. Returning 0 instead of n makes libcurl abort the
// transfer, while Falhar keeps the real error.
size_t Troca::AoCabecalho(char *dados, size_t, size_t n, void *eu)
{
    auto *troca = static_cast<Troca *>(eu);
    try {
        troca->LerCabecalho(QByteArrayView(dados, qsizetype(n)));
        return n;
    } catch (...) {
        troca->Falhar(std::current_exception());
        return 0;
    }
}

// libcurl frames the answers; this keeps the final answer's head and refuses
// what libcurl lets through but this program must not take as an answer.
void Troca::LerCabecalho(QByteArrayView linha)
{
    // Summed over the whole request and never reset, so redirects, interim answers and trailers
    // share one limit.
    m_bytesDeCabecalho += linha.size();
    if (m_bytesDeCabecalho > LimiteDosCabecalhos)
        throw ErroPlataforma(RespostaInvalida(Servidor()));
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);
    if (m_esperaStatus) {
        if (linha.startsWith("HTTP/1.1 ") || linha.startsWith("HTTP/1.0 ")) {
            // A new status line drops the fields of an interim answer before it.
            m_esperaStatus = false;
            m_podeHaverTrailers = false;
            m_bloco.clear();
            return;
        }
        // Trailers after a chunked body: header fields, nothing else.
        if (m_podeHaverTrailers && (linha.isEmpty() || linha.contains(':')))
            return;
        throw ErroPlataforma(RespostaInvalida(Servidor()));
    }
    // The empty line ends the head. The next header line must then open another answer or be a
    // trailer.
    if (linha.isEmpty()) {
        m_esperaStatus = true;
        FimDoBloco();
        return;
    }
    const qsizetype doisPontos = linha.indexOf(':');
    // Refuses a line without a colon (-1) and one with an empty name (0).
    if (doisPontos <= 0)
        throw ErroPlataforma(RespostaInvalida(Servidor()));
    m_bloco.append({linha.first(doisPontos).trimmed().toByteArray(), linha.sliced(doisPontos + 1).trimmed().toByteArray()});
}

void Troca::FimDoBloco()
{
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200)
        return; // an interim answer: the real one follows
    // Each redirect hop replaces the answer before it, so the last head read is the one returned.
    m_resposta = RespostaHttp();
    m_resposta.status = int(status);
    m_resposta.cabecalhos = std::exchange(m_bloco, {});
    char *url = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &url);
    // The address of this hop, against which a relative Location is resolved below.
    m_resposta.endereco = QUrl::fromEncoded(QByteArray(url));
    m_servidorDaResposta = m_resposta.endereco.host();

    // Two different lengths leave the body's end unknown.
    QByteArray tamanho;
    for (const auto &[nome, valor] : std::as_const(m_resposta.cabecalhos)) {
        if (nome.compare("content-length", Qt::CaseInsensitive) != 0)
            continue;
        // Repeated lengths are accepted when equal: "5, 5" passes and "5, 6" is refused, whether
        // in one field or in two.
        for (const QByteArray &parte : valor.split(',')) {
            if (!tamanho.isNull() && parte.trimmed() != tamanho)
                throw ErroPlataforma(RespostaInvalida(Servidor()));
            tamanho = parte.trimmed();
        }
    }
    const QByteArray transferencia = m_resposta.Cabecalho("transfer-encoding");
    m_podeHaverTrailers = transferencia.toLower().contains("chunked");
    // A transfer coding overrides any announced length, so the size is then unknown.
    m_esperado = transferencia.isEmpty() ? m_resposta.TamanhoAnunciado() : -1;
    // With neither a length nor a transfer coding, only the closing of the connection marks the
    // end. Statuses 204 and 304 are left out because they have no body.
    m_ateFechar = transferencia.isEmpty() && tamanho.isNull() && status != 204 && status != 304;

    if (status >= 300 && status < 400) {
        const QByteArray destino = m_resposta.Cabecalho("location");
        if (!destino.isEmpty()) {
            const QUrl proximo = m_resposta.endereco.resolved(QUrl::fromEncoded(destino));
            // libcurl would refuse such a target too, but Mensagem would turn its code into a
            // general invalid answer; checking here lets the error show the address.
            if (proximo.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
                throw ErroPlataforma(SoHttps(proximo));
        }
    }
}

// Follows the same rule as AoCabecalho: errors are stored, and 0 makes libcurl stop.
size_t Troca::AoCorpo(char *dados, size_t, size_t n, void *eu)
{
    auto *troca = static_cast<Troca *>(eu);
    try {
        troca->Receber(QByteArrayView(dados, qsizetype(n)));
        return n;
    } catch (...) {
        troca->Falhar(std::current_exception());
        return 0;
    }
}

#ifdef TAVOLUNE_TLS_OPENSSL
CURLcode Troca::AoContextoTls(CURL *, void *contexto, void *eu)
{
    // OpenSSL's info callback has no user argument, so the object travels in the context's
    // application data.
    SSL_CTX_set_app_data(static_cast<SSL_CTX *>(contexto), eu);
    SSL_CTX_set_info_callback(static_cast<SSL_CTX *>(contexto), &Troca::AoEventoTls);
    return CURLE_OK;
}

void Troca::AoEventoTls(const SSL *ssl, int onde, int valor)
{
    // The value holds the alert's level in the high byte and its description in the low one. A
    // close_notify sent as a warning is 0x0100, and the mask leaves 0.
    if ((onde & SSL_CB_READ_ALERT) == SSL_CB_READ_ALERT && (valor & 0xFF) == SSL_AD_CLOSE_NOTIFY)
        static_cast<Troca *>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)))->m_fechamentoTls = true;
}
#endif

// Runs once per request, before the first body bytes or, when there are none, from Executar. It
// prepares the decoders or shows the head to the receiver.
void Troca::Comecar()
{
    m_comecou = true;
    if (!m_receptor) {
        const QList<QByteArray> codificacoes = m_resposta.Cabecalho("content-encoding").split(',');
        // The header lists codings in the order they were applied, so the last one is removed
        // first: for "deflate, gzip" the gzip stage comes before the deflate stage.
        for (auto it = codificacoes.crbegin(); it != codificacoes.crend(); ++it) {
            const QByteArray codificacao = it->trimmed().toLower();
            if (codificacao.isEmpty() || codificacao == "identity")
                continue;
            if ((codificacao != "gzip" && codificacao != "x-gzip" && codificacao != "deflate")
                || m_infladores.size() == MaximoDeCodificacoes)
                throw ErroPlataforma(QStringLiteral("O servidor %1 enviou a resposta numa codificação desconhecida (%2)")
                                         .arg(Servidor(), QString::fromLatin1(m_resposta.Cabecalho("content-encoding"))));
            m_infladores.push_back(std::make_unique<Inflador>(codificacao == "deflate"));
        }
        return;
    }
    NoReceptor([this] {
        m_receptor->aoComecar(m_resposta);
        // Progress is reported only for statuses below 300, so the page of an error answer does
        // not move the bar.
        if (m_resposta.status < 300)
            m_receptor->aoProgredir(m_esperado, 0);
    });
}

// Every call to the receiver goes through here, so that the request stands still and the time
// spent is not charged to the server.
template<typename F>
void Troca::NoReceptor(F &&f)
{
    QElapsedTimer dentro;
    dentro.start();
    Pausar();
    // The guard resumes the request even when the receiver throws.
    const auto retomar = qScopeGuard([&] {
        // Must precede Retomar, which arms the time check from TempoContado and would otherwise
        // count the receiver's time.
        m_tempoExcluido += dentro.elapsed();
        Retomar();
    });
    f();
}

// Takes body bytes from libcurl. For a receiver they gather in m_pendente until a block is due;
// otherwise they go through the decoders into the answer.
void Troca::Receber(QByteArrayView dados)
{
    m_leuCorpo = true;
    m_movidos += dados.size();
    if (!m_comecou)
        Comecar();
    if (m_receptor) {
        // The headroom lets a block just short of 1 MiB take one more piece of up to 512 KiB
        // without a new allocation.
        if (m_pendente.capacity() == 0)
            m_pendente.reserve(BlocoMinimo + BufferDoCurl);
        m_pendente.append(dados);
        // The time is tested only when bytes arrive; the m_descarga timer covers the case where
        // none follow.
        if (m_pendente.size() >= BlocoMinimo || m_desdeOUltimoBloco.hasExpired(IntervaloMaximoMs))
            Descarregar();
        else if (!m_descarga.isActive())
            m_descarga.start();
        return;
    }
    if (m_infladores.empty()) {
        Guardar(dados);
        return;
    }
    Inflar(0, dados);
}

// Each stage feeds the next; the last one fills the body.
void Troca::Inflar(size_t etapa, QByteArrayView dados)
{
    // With two codings, the data passes stage 0, then stage 1, and index 2 equals the number of
    // stages, so it is stored.
    if (etapa == m_infladores.size())
        Guardar(dados);
    else
        m_infladores[etapa]->Alimentar(dados, m_servidorDaResposta, [&](QByteArrayView saida) { Inflar(etapa + 1, saida); });
}

void Troca::Guardar(QByteArrayView dados)
{
    // Tested before appending and on decoded bytes, so a small compressed answer cannot swell past
    // the limit. A body of exactly the limit still fits.
    if (m_resposta.corpo.size() + dados.size() > m_limiteDoCorpo)
        throw ErroPlataforma(QStringLiteral("A resposta do servidor %1 passou do limite de %2; nada foi aproveitado")
                                 .arg(m_servidorDaResposta, Tamanho(m_limiteDoCorpo)));
    m_resposta.corpo.append(dados);
}

// Hands the gathered block to the receiver. An exception from there reaches Executar through
// AoCorpo or the m_descarga handler, or directly when Executar itself made the call.
void Troca::Descarregar()
{
    m_descarga.stop();
    // Restarted even without pending bytes, so the interval counts from the last attempt.
    m_desdeOUltimoBloco.restart();
    if (!m_receptor || m_pendente.isEmpty())
        return;
    NoReceptor([&] {
        // The pause in NoReceptor keeps new bytes from being added to m_pendente during this call.
        // The bytes are counted only once the receiver has returned without an error.
        m_receptor->aoReceber(m_pendente);
        m_lidos += m_pendente.size();
        m_pendente.resize(0); // keeps the memory: fresh pages for every block would cost more than the copy
        if (m_resposta.status < 300)
            m_receptor->aoProgredir(m_esperado, m_lidos);
    });
}

// Turns a libcurl failure into the user's message. A refusal by the proxy is examined first, then
// broken chunk framing, and only then the code itself.
QString Troca::Mensagem(CURLcode codigo) const
{
    const QString servidor = Servidor();
    // The error buffer holds details of this very request; when it is empty, libcurl's general
    // text for the code is used.
    const QString detalhe = QString::fromUtf8(m_erro[0] ? m_erro : curl_easy_strerror(codigo));
    const QString proxy = QString::fromUtf8(m_proxy);
    long respostaDoProxy = 0;
    curl_easy_getinfo(m_easy, CURLINFO_HTTP_CONNECTCODE, &respostaDoProxy);
    // This is the proxy's answer to CONNECT and stays 0 when there was none, so a direct
    // connection never enters here.
    if (!proxy.isEmpty() && respostaDoProxy >= 300) {
        if (respostaDoProxy == 407)
            return QStringLiteral("O proxy %1 pediu uma senha que não foi aceita (resposta 407)").arg(proxy);
        return QStringLiteral("O proxy %1 recusou a conexão com %2 (resposta %3)").arg(proxy, servidor).arg(respostaDoProxy);
    }
    // Broken chunk framing arrives under codes that also mean other things,
    // a lost connection among them; only libcurl's text tells them apart.
    if (std::strstr(m_erro, "chunked"))
        return RespostaInvalida(servidor);
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Proxy %1 não encontrado (verifique a configuração de proxy do sistema)").arg(proxy);
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("Servidor %1 não encontrado (verifique a conexão com a internet)").arg(servidor);
    case CURLE_COULDNT_CONNECT: {
        long erroDoSistema = 0;
        curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &erroDoSistema);
#ifdef Q_OS_WIN
        const bool recusada = erroDoSistema == 10061; // WSAECONNREFUSED
#else
        const bool recusada = erroDoSistema == ECONNREFUSED;
#endif
        // With a proxy, the connection that failed was the one to the proxy, so the message names
        // it and not the server.
        if (!proxy.isEmpty())
            return recusada ? QStringLiteral("Conexão recusada pelo proxy %1").arg(proxy)
                            : QStringLiteral("Falha na comunicação com o proxy %1: %2").arg(proxy, detalhe);
        return recusada ? QStringLiteral("Conexão recusada pelo servidor %1").arg(servidor)
                        : QStringLiteral("Falha na comunicação com %1: %2").arg(servidor, detalhe);
    }
    // The connection phase has the same limit as a stretch in VerificarRitmo, and both give the
    // same text.
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Tempo esgotado (%1 s) aguardando o servidor %2").arg(m_tempoLimiteMs / 1000.0).arg(servidor);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS: return QStringLiteral("Falha na conexão segura com %1: %2").arg(servidor, detalhe);
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("Maximum number of redirections (%1) exceeded").arg(MaximoDeRedirecionamentos);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_WRITE_ERROR: // from libcurl's own writers: ours leave their error behind
        return RespostaInvalida(servidor);
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING: return EncerrouAntes(servidor);
    default: return QStringLiteral("Falha na comunicação com %1: %2").arg(servidor, detalhe);
    }
}

} // namespace

// Gives the first field of that name, ignoring case, or an empty array when there is none.
QByteArray RespostaHttp::Cabecalho(QByteArrayView nome) const
{
    for (const auto &[chave, valor] : cabecalhos) {
        if (QByteArrayView(chave).compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return {};
}

// Gives -1 when the field is missing or is not a single number; "5, 5" does not convert and also
// counts as unknown.
qint64 RespostaHttp::TamanhoAnunciado() const
{
    bool ok = false;
    const qint64 tamanho = Cabecalho("content-length").trimmed().toLongLong(&ok);
    return ok ? tamanho : -1;
}

// For text/html; charset="ISO-8859-1" this gives ISO-8859-1 without the quotes. The first charset
// parameter decides, and later ones are not read.
QByteArray CharsetDoCorpo(const QByteArray &contentType)
{
    QByteArray charset;
    for (const QByteArray &parametro : contentType.split(';')) {
        const qsizetype igual = parametro.indexOf('=');
        if (igual < 0 || parametro.left(igual).trimmed().compare("charset", Qt::CaseInsensitive) != 0)
            continue;
        charset = parametro.mid(igual + 1).trimmed();
        // The length test keeps a lone quote from being taken for both the opening and the closing
        // one.
        if (charset.size() >= 2 && (charset.front() == '"' || charset.front() == '\'') && charset.back() == charset.front())
            charset = charset.mid(1, charset.size() - 2);
        break;
    }
    // A missing charset and any spelling of utf-8 end in the same name.
    if (charset.isEmpty() || charset.compare("utf-8", Qt::CaseInsensitive) == 0)
        charset = "UTF-8";
    return charset;
}

QString CorpoComoTexto(const QByteArray &corpo, const QByteArray &contentType)
{
    return DecodificarCharset(CharsetDoCorpo(contentType), corpo);
}

ClienteHttp::ClienteHttp(const QString &arquivoCa, int tempoLimiteMs) : m_tempoLimiteMs(tempoLimiteMs)
{
    // libcurl's global start must come before the session creates its share handle.
    IniciarCurl();
    m_sessao = std::make_unique<Sessao>();
    if (arquivoCa.isEmpty())
        return;
    // The extra certificates join the system's, in one bundle held in memory.
    QFile extras(arquivoCa);
    const QByteArray pem = extras.open(QIODevice::ReadOnly) ? extras.readAll() : QByteArray();
    // A file that cannot be opened leaves pem empty, so it ends in the same error as one without a
    // certificate.
    if (!pem.contains("-----BEGIN CERTIFICATE-----"))
        throw ErroPlataforma(QStringLiteral("Nenhum certificado pôde ser lido de %1").arg(arquivoCa));
    // This handle sends nothing; it only tells where libcurl's default certificate file lies. The
    // path belongs to libcurl and must not be freed here.
    CURL *consulta = curl_easy_init();
    char *padrao = nullptr;
    if (consulta)
        curl_easy_getinfo(consulta, CURLINFO_CAINFO, &padrao);
    if (padrao) {
        QFile sistema(QFile::decodeName(padrao));
        // The added line break keeps the last line of the system's file from running into the
        // first line of the extra certificates.
        if (sistema.open(QIODevice::ReadOnly))
            m_sessao->cas = sistema.readAll() + '\n';
    }
    curl_easy_cleanup(consulta);
    m_sessao->cas += pem;
}

// Defined here, where Sessao is a complete type, as the unique_ptr needs in order to delete it.
ClienteHttp::~ClienteHttp() = default;

RespostaHttp ClienteHttp::Get(const QUrl &endereco, qsizetype limiteDoCorpo)
{
    return Executar({endereco, false, {}, nullptr, limiteDoCorpo});
}

// The limit of 0 has no effect with a receiver, which gets the body as it arrives.
RespostaHttp ClienteHttp::Get(const QUrl &endereco, ReceptorDoCorpo &receptor)
{
    return Executar({endereco, false, {}, &receptor, 0});
}

RespostaHttp ClienteHttp::Post(const QUrl &endereco, const QByteArray &corpo, ReceptorDoCorpo &receptor)
{
    return Executar({endereco, true, corpo, &receptor, 0});
}

RespostaHttp ClienteHttp::Executar(const Requisicao &requisicao)
{
    // Refused before any connection is made; redirects are checked separately in FimDoBloco.
    if (requisicao.endereco.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || requisicao.endereco.host().isEmpty())
        throw ErroPlataforma(SoHttps(requisicao.endereco));
    // Each request has handles and connections of its own; only the cookies carry over, through
    // the share.
    Troca troca(m_sessao->compartilhado, m_sessao->cas, m_tempoLimiteMs, requisicao.receptor, requisicao.limiteDoCorpo);
    // A null body means GET, while a post with an empty body still passes a pointer and stays a
    // POST.
    return troca.Executar(requisicao.endereco, requisicao.post ? &requisicao.corpo : nullptr);
}
