#include "ConducaoCurl.h"

#include "CertificadosCa.h"
#include "MensagensDeRede.h"
#include "ProxyDoSistema.h"
#include "platform/Erro.h"
#include "platform/os/Relogio.h"

#include <QScopeGuard>

#ifdef TAVOLUNE_TLS_OPENSSL
#include <openssl/ssl.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A receiver gets a block when this much has arrived or this long has
// passed, so a fast transfer is not slowed by handling tiny blocks and a
// slow one still moves the bar and lets the window react.
constexpr qsizetype BlocoMinimo = 1024 * 1024;
constexpr qint64 IntervaloMaximoMs = 50;
constexpr long BufferDoCurl = 512 * 1024;
constexpr int LeiturasPorVez = 64;

// What every request of the program is, whatever it asks for.
void DefinirPedido(CURL *e, CURLSH *compartilhado)
{
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // HTTP/2 where the server offers it and this libcurl speaks it, so that
    // the requests of a job share one connection; only where the connection's
    // choice can be read (AoPedir), since a status line "HTTP/2" is a lie on
    // any other. A request waits for the connection being made rather than
    // open another beside it.
#ifdef TAVOLUNE_TLS_OPENSSL
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
#else
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
#endif
    curl_easy_setopt(e, CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, AgenteDoUsuario);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(MaximoDeRedirecionamentos));
    curl_easy_setopt(e, CURLOPT_SHARE, compartilhado);
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, ""); // cookies in memory only
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, BufferDoCurl);
}

// The system's proxy for the address; an empty one also keeps libcurl from
// choosing one of its own from the environment. Returns its host, for messages.
QString DefinirProxy(CURL *e, const QUrl &endereco)
{
    const ProxyParaLibcurl proxy = ProxyDoSistema(endereco);
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.endereco.constData());
    if (proxy.https) {
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTPS));
        curl_easy_setopt(e, CURLOPT_NOPROXY, proxy.excecoes.constData());
    }
    if (!proxy.endereco.isEmpty() && !proxy.usuario.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxy.usuario.constData());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxy.senha.constData());
    }
    curl_easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, 1L);
    return proxy.host;
}

} // namespace

Motor::Motor(CURLSH *compartilhado, CertificadosDoCliente &certificados, Relogio &relogio, int tempoLimiteMs)
    : m_multi(curl_multi_init()),
      m_compartilhado(compartilhado),
      m_certificados(certificados),
      m_relogio(relogio),
      m_tempoLimiteMs(tempoLimiteMs)
{
    if (!m_multi)
        throw ErroPlataforma(RedeIndisponivel());
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Motor::AoSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Motor::AoTemporizador);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    m_temporizador.setSingleShot(true);
    QObject::connect(&m_temporizador, &QTimer::timeout, &m_temporizador, [this] { Acao(CURL_SOCKET_TIMEOUT, 0); });
}

Motor::~Motor()
{
    // Its connections close here, and their notifiers go with them.
    curl_multi_cleanup(m_multi);
}

void Motor::Aguardar(const std::function<bool()> &pronta)
{
    while (!pronta()) {
        if (!m_espera.Aguardar()) {
            // The application is quitting, which ends every wait: what
            // arrived so far must not pass for the whole answer.
            throw ErroPlataforma(QStringLiteral("A transferência foi interrompida porque o programa está sendo encerrado"));
        }
    }
}

void Motor::Retirar(Troca &troca)
{
    if (m_noCurl == 0 && troca.m_iniciada)
        curl_multi_remove_handle(m_multi, troca.m_easy);
}

Troca::Troca(Motor &motor, ReceptorDoCorpo &receptor, const QList<QByteArray> &cabecalhos)
    : m_motor(motor), m_easy(curl_easy_init()), m_receptor(receptor), m_ritmo(motor.m_tempoLimiteMs)
{
    if (!m_easy)
        throw ErroPlataforma(RedeIndisponivel());
    m_olhadas = m_motor.m_relogio.CriarTemporizador(m_ritmo.IntervaloMs(), [this] { VerificarRitmo(); });
    m_descarga.setSingleShot(true);
    m_descarga.setInterval(int(IntervaloMaximoMs));
    QObject::connect(&m_descarga, &QTimer::timeout, &m_descarga, [this] {
        if (m_motor.m_pausas > 0 || Terminada())
            return;
        try {
            Descarregar();
        } catch (...) {
            Falhar(std::current_exception());
        }
    });

    CURL *e = m_easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_erro);
    DefinirPedido(e, m_motor.m_compartilhado);
    m_motor.m_certificados.Aplicar(e);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Troca::AoCabecalho);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Troca::AoCorpo);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Troca::AoPedir);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
#ifdef TAVOLUNE_TLS_OPENSSL
    m_fechamentoVisivel = curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Troca::AoContextoTls) == CURLE_OK
        && curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, this) == CURLE_OK;
#endif
    for (const QByteArray &cabecalho : cabecalhos)
        m_cabecalhosDoPedido = curl_slist_append(m_cabecalhosDoPedido, cabecalho.constData());
    if (m_cabecalhosDoPedido)
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_cabecalhosDoPedido);
}

Troca::~Troca()
{
    if (m_iniciada) {
        curl_multi_remove_handle(m_motor.m_multi, m_easy);
        std::erase(m_motor.m_trocas, this);
    }
    curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_cabecalhosDoPedido);
}

QString Troca::Servidor() const
{
    char *url = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &url);
    return url ? QUrl::fromEncoded(QByteArray(url)).host() : QString();
}

void Troca::Iniciar(const QUrl &endereco, const QByteArray *corpoPost)
{
    const QByteArray url = endereco.toEncoded();
    curl_easy_setopt(m_easy, CURLOPT_URL, url.constData());
    if (corpoPost) {
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpoPost->size()));
        curl_easy_setopt(m_easy, CURLOPT_COPYPOSTFIELDS, corpoPost->constData());
    }
    m_proxy = DefinirProxy(m_easy, endereco);

    m_inicio = m_motor.m_relogio.AgoraMs();
    m_excluidoAntes = m_motor.m_excluido;
    m_desdeOUltimoBloco.start();
    if (curl_multi_add_handle(m_motor.m_multi, m_easy) != CURLM_OK)
        throw ErroPlataforma(RedeIndisponivel());
    m_iniciada = true;
    m_motor.m_trocas.push_back(this);
    m_olhadas->Ligar();
}

RespostaHttp Troca::Resultado()
{
    m_olhadas->Desligar();
    if (m_falha) {
        try {
            std::rethrow_exception(m_falha);
        } catch (const CorteDaTransferencia &) {
            Descarregar(); // what arrived whole before the cut is kept
            throw;
        }
    }
    if (*m_resultado != CURLE_OK) {
        // A line that drops in the middle of the body; a length the server
        // itself closed short of (its close_notify) lies instead.
        const CURLcode r = *m_resultado;
        const bool corte = r == CURLE_RECV_ERROR || r == CURLE_SEND_ERROR || r == CURLE_GOT_NOTHING || r == CURLE_OPERATION_TIMEDOUT
            || r == CURLE_SSL_CONNECT_ERROR || (r == CURLE_PARTIAL_FILE && !m_conexao.fechamentoTls);
        Lancar(Mensagem(r), corte && !std::strstr(m_erro, "chunked"));
    }
    ConferirCompleta();
    if (!m_comecou)
        Comecar(); // an answer without a body
    Descarregar();
    return std::move(m_cabecalho.Resposta());
}

// The one rule for a whole answer, beside libcurl's success: a final answer
// came; its body has exactly the announced length, or, without one, the
// connection that carried it ended with the server's close_notify (libcurl
// takes a bare end of the connection for the end of such a body when it runs
// on OpenSSL; a cut-off body must not pass for a whole one).
void Troca::ConferirCompleta()
{
    const qint64 esperado = m_cabecalho.Resposta().tamanho;
    if (m_cabecalho.Resposta().status == 0)
        throw ErroPlataforma(SoRespostaProvisoria(Servidor(), m_cabecalho.Interino()));
    if (esperado >= 0 && m_corpoDaResposta > esperado)
        throw RespostaContraditoria(Servidor());
    if (esperado >= 0 && m_corpoDaResposta < esperado) {
        if (m_cabecalho.EmPedacos())
            throw RespostaContraditoria(Servidor()); // its chunks ended short of its length
        Lancar(EncerrouAntes(Servidor()), !m_conexao.fechamentoTls);
    }
    if (m_cabecalho.AteFechar() && m_fechamentoVisivel && !m_conexao.fechamentoTls)
        Lancar(EncerrouAntes(Servidor()), true);
}

bool Troca::NoMeioDoCorpo() const
{
    const int status = m_cabecalho.Resposta().status;
    return m_comecou && status >= 200 && status < 300 && m_corpoDaResposta > 0;
}

void Troca::Lancar(const QString &mensagem, bool corte)
{
    if (corte && NoMeioDoCorpo()) {
        Descarregar(); // what arrived whole before the cut is kept
        throw CorteDaTransferencia(mensagem);
    }
    throw ErroPlataforma(mensagem);
}

void Troca::Concluir(CURLcode resultado)
{
    m_resultado = resultado;
    m_olhadas->Desligar();
    m_motor.m_espera.Acordar();
}

void Troca::Falhar(std::exception_ptr falha)
{
    if (!m_falha)
        m_falha = std::move(falha);
    m_olhadas->Desligar();
    m_motor.Retirar(*this);
    m_motor.m_espera.Acordar();
}

void Motor::Acao(curl_socket_t s, int eventos)
{
    if (m_pausas > 0) {
        Reter(s, eventos);
        return;
    }
    int ativos = 0;
    // libcurl reads one TLS record per call; while records keep coming, read
    // on without a round through the event loop, which would cost more than
    // the record itself.
    for (int vezes = 0; vezes < LeiturasPorVez; ++vezes) {
        m_leuCorpo = false;
        ++m_noCurl;
        curl_multi_socket_action(m_multi, s, eventos, &ativos);
        --m_noCurl;
        if (!m_leuCorpo || eventos != CURL_CSELECT_IN || m_pausas > 0)
            break;
    }
    int restantes = 0;
    while (CURLMsg *msg = curl_multi_info_read(m_multi, &restantes)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        Troca *troca = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &troca);
        troca->Concluir(msg->data.result);
    }
}

int Motor::AoSocket(CURL *, curl_socket_t s, int oQue, void *eu, void *)
{
    auto *motor = static_cast<Motor *>(eu);
    if (oQue == CURL_POLL_REMOVE) {
        // Possibly from inside this socket's own notifier signal.
        if (auto it = motor->m_sockets.find(s); it != motor->m_sockets.end()) {
            for (QSocketNotifier *notificador : {it->second.leitura.release(), it->second.escrita.release()}) {
                notificador->setEnabled(false);
                notificador->deleteLater();
            }
            motor->m_sockets.erase(it);
        }
        return 0;
    }
    Socket &socket = motor->m_sockets[s];
    if (!socket.leitura) {
        const auto descritor = qintptr(s);
        socket.leitura = std::make_unique<QSocketNotifier>(descritor, QSocketNotifier::Read);
        socket.escrita = std::make_unique<QSocketNotifier>(descritor, QSocketNotifier::Write);
        QObject::connect(socket.leitura.get(), &QSocketNotifier::activated, socket.leitura.get(),
                         [motor, s] { motor->Acao(s, CURL_CSELECT_IN); });
        QObject::connect(socket.escrita.get(), &QSocketNotifier::activated, socket.escrita.get(),
                         [motor, s] { motor->Acao(s, CURL_CSELECT_OUT); });
    }
    socket.desejado = oQue;
    motor->AplicarSocket(socket);
    return 0;
}

void Motor::AplicarSocket(Socket &socket)
{
    socket.leitura->setEnabled(socket.desejado & CURL_POLL_IN);
    socket.escrita->setEnabled(socket.desejado & CURL_POLL_OUT);
}

int Motor::AoTemporizador(CURLM *, long ms, void *eu)
{
    auto *motor = static_cast<Motor *>(eu);
    motor->m_temporizadorRetido = false;
    if (ms < 0)
        motor->m_temporizador.stop();
    else
        motor->m_temporizador.start(int(std::min<long>(ms, std::numeric_limits<int>::max())));
    return 0;
}

// While a receiver runs (and may open a modal box), nothing of the job may
// run: libcurl is inside a call that cannot be entered again, and the time
// does not count against the server. What comes meanwhile waits for the
// pause to end: a socket that becomes ready is silenced, a timer that comes
// due is held. A pause that nothing interrupts touches nothing, so that the
// sockets keep their turns. The slow-transfer checks keep their pace and
// skip their looks meanwhile: restarting them after every block would let a
// trickle put its looks off for ever.
void Motor::Pausar()
{
    ++m_pausas;
}

void Motor::Reter(curl_socket_t s, int eventos)
{
    if (s == CURL_SOCKET_TIMEOUT) {
        m_temporizadorRetido = true;
        return;
    }
    if (auto it = m_sockets.find(s); it != m_sockets.end())
        (eventos == CURL_CSELECT_IN ? it->second.leitura : it->second.escrita)->setEnabled(false);
}

void Motor::Retomar()
{
    if (--m_pausas > 0)
        return;
    for (auto &[s, socket] : m_sockets)
        AplicarSocket(socket);
    if (std::exchange(m_temporizadorRetido, false))
        m_temporizador.start(0);
}

qint64 Troca::TempoContado() const
{
    return m_motor.m_relogio.AgoraMs() - m_inicio - (m_motor.m_excluido - m_excluidoAntes);
}

void Troca::VerificarRitmo()
{
    if (m_motor.m_pausas > 0 || Terminada() || m_ritmo.Olhar(TempoContado()))
        return;
    const int tempoLimiteMs = m_motor.m_tempoLimiteMs;
    const QString mensagem = Etapa().tlsComecou && !Etapa().seguro ? TempoEsgotadoNaConexaoSegura(tempoLimiteMs, Servidor())
                                                                   : TempoEsgotado(tempoLimiteMs, Servidor());
    Falhar(NoMeioDoCorpo() ? std::make_exception_ptr(CorteDaTransferencia(mensagem)) : std::make_exception_ptr(ErroPlataforma(mensagem)));
}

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

// libcurl frames and parses the answers; this refuses what libcurl lets
// through but this program must not take as an answer.
void Troca::LerCabecalho(QByteArrayView linha)
{
    switch (m_cabecalho.Ler(linha, m_conexao.http2)) {
    case LeituraDoCabecalho::Linha::Lida: return;
    case LeituraDoCabecalho::Linha::Invalida: throw ErroPlataforma(RespostaInvalida(Servidor()));
    case LeituraDoCabecalho::Linha::FimDaCabeca: FimDaCabeca(); return;
    }
}

void Troca::FimDaCabeca()
{
    CabecaDoCurl cabeca;
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    cabeca.status = int(status);
    for (curl_header *campo = nullptr; (campo = curl_easy_nextheader(m_easy, CURLH_HEADER, -1, campo));)
        cabeca.campos.append({QByteArray(campo->name), QByteArray(campo->value)});
    char *url = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &url);
    cabeca.endereco = QUrl::fromEncoded(QByteArray(url));
    curl_off_t tamanho = -1;
    curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tamanho);
    cabeca.tamanhoDoCurl = qint64(tamanho);
    m_cabecalho.Terminar(std::move(cabeca), m_conexao.http2);
    m_corpoDaResposta = 0;
}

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

// Called for every request libcurl sends, on a connection new or reused:
// an orderly close seen before belonged to another connection.
int Troca::AoPedir(void *eu, char *, char *, int, int)
{
    auto *troca = static_cast<Troca *>(eu);
    troca->m_conexao = {};
    const curl_tlssessioninfo *sessao = nullptr;
    if (curl_easy_getinfo(troca->m_easy, CURLINFO_TLS_SSL_PTR, &sessao) == CURLE_OK && sessao)
        troca->m_conexao.tls = sessao->internals;
#ifdef TAVOLUNE_TLS_OPENSSL
    if (sessao && sessao->backend == CURLSSLBACKEND_OPENSSL && sessao->internals) {
        const unsigned char *protocolo = nullptr;
        unsigned int tamanho = 0;
        SSL_get0_alpn_selected(static_cast<const SSL *>(sessao->internals), &protocolo, &tamanho);
        troca->m_conexao.http2 = tamanho == 2 && std::memcmp(protocolo, "h2", 2) == 0;
    }
#endif
    return CURL_PREREQFUNC_OK;
}

CURLcode Troca::AoContextoTls([[maybe_unused]] CURL *, void *contexto, void *eu)
{
    auto *troca = static_cast<Troca *>(eu);
    troca->m_tlsComecou = true;
    troca->m_motor.m_certificados.NoContexto(contexto);
#ifdef TAVOLUNE_TLS_OPENSSL
    // The connection may outlive this request and carry others of the job.
    SSL_CTX_set_app_data(static_cast<SSL_CTX *>(contexto), &troca->m_motor);
    SSL_CTX_set_info_callback(static_cast<SSL_CTX *>(contexto), &Motor::AoEventoTls);
#endif
    return CURLE_OK;
}

void Motor::AoEventoTls([[maybe_unused]] const ssl_st *ssl, [[maybe_unused]] int onde, [[maybe_unused]] int valor)
{
#ifdef TAVOLUNE_TLS_OPENSSL
    if ((onde & SSL_CB_READ_ALERT) != SSL_CB_READ_ALERT || (valor & 0xFF) != SSL_AD_CLOSE_NOTIFY)
        return;
    const auto *motor = static_cast<Motor *>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    for (Troca *troca : motor->m_trocas) {
        if (ssl == troca->m_conexao.tls)
            troca->m_conexao.fechamentoTls = true;
    }
#endif
}

void Troca::Comecar()
{
    m_comecou = true;
    NoReceptor([this] {
        const RespostaHttp &resposta = m_cabecalho.Resposta();
        m_receptor.aoComecar(resposta);
        if (resposta.status < 300)
            m_receptor.aoProgredir(resposta.tamanho, 0);
    });
}

template<typename F>
void Troca::NoReceptor(F &&f)
{
    const qint64 entrada = m_motor.m_relogio.AgoraMs();
    m_motor.Pausar();
    const auto retomar = qScopeGuard([&] {
        m_motor.m_excluido += m_motor.m_relogio.AgoraMs() - entrada;
        m_motor.Retomar();
    });
    f();
}

void Troca::Receber(QByteArrayView dados)
{
    m_motor.m_leuCorpo = true;
    m_ritmo.Moveram(dados.size());
    m_corpoDaResposta += dados.size();
    const qint64 esperado = m_cabecalho.Resposta().tamanho;
    if (esperado >= 0 && m_corpoDaResposta > esperado)
        throw RespostaContraditoria(Servidor()); // not one byte past its length reaches the receiver
    if (!m_comecou)
        Comecar();
    if (m_pendente.capacity() == 0)
        m_pendente.reserve(BlocoMinimo + BufferDoCurl);
    m_pendente.append(dados);
    if (m_pendente.size() >= BlocoMinimo || m_desdeOUltimoBloco.hasExpired(IntervaloMaximoMs))
        Descarregar();
    else if (!m_descarga.isActive())
        m_descarga.start();
}

void Troca::Descarregar()
{
    m_descarga.stop();
    m_desdeOUltimoBloco.restart();
    if (m_pendente.isEmpty())
        return;
    NoReceptor([&] {
        m_receptor.aoReceber(m_pendente);
        m_lidos += m_pendente.size();
        m_pendente.resize(0); // keeps the memory: fresh pages for every block would cost more than the copy
        const RespostaHttp &resposta = m_cabecalho.Resposta();
        if (resposta.status < 300)
            m_receptor.aoProgredir(resposta.tamanho, m_lidos);
    });
}

EtapaDaConexao Troca::Etapa() const
{
    curl_off_t tls = 0;
    curl_easy_getinfo(m_easy, CURLINFO_APPCONNECT_TIME_T, &tls);
    return {m_tlsComecou, tls > 0};
}

QString Troca::Mensagem(CURLcode codigo) const
{
    // A connection that ends after an interim answer: the final one never came.
    if (m_cabecalho.Resposta().status == 0 && m_cabecalho.Interino() > 0
        && (codigo == CURLE_GOT_NOTHING || codigo == CURLE_RECV_ERROR || codigo == CURLE_PARTIAL_FILE))
        return SoRespostaProvisoria(Servidor(), m_cabecalho.Interino());
    FalhaDoCurl falha;
    falha.lendoCabecalho = !m_comecou;
    falha.etapa = Etapa();
    curl_easy_getinfo(m_easy, CURLINFO_SSL_VERIFYRESULT, &falha.verificacao);
    falha.codigo = codigo;
    falha.detalhe = QString::fromUtf8(m_erro[0] ? m_erro : curl_easy_strerror(codigo));
    falha.servidor = Servidor();
    falha.proxy = m_proxy;
    curl_easy_getinfo(m_easy, CURLINFO_HTTP_CONNECTCODE, &falha.respostaDoProxy);
    curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &falha.erroDoSistema);
    falha.tempoLimiteMs = m_motor.m_tempoLimiteMs;
    return MensagemDaFalha(falha);
}
