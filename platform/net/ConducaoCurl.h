#pragma once

#include "Descompressao.h"
#include "MensagensDeRede.h"
#include "platform/net/ClienteHttp.h"
#include "platform/os/Espera.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

class CertificadosDoCliente;
class Motor;
class Relogio;
class Temporizador;
struct ssl_st;

// One request of a job: its easy handle on the job's engine and what its
// answer brings. Made fresh for each request.
class Troca final
{
public:
    Troca(Motor &motor, ReceptorDoCorpo *receptor, qsizetype limiteDoCorpo, const QList<QByteArray> &cabecalhos);
    ~Troca();
    Troca(const Troca &) = delete;
    Troca &operator=(const Troca &) = delete;

    // Sends the request; the engine drives it from then on.
    void Iniciar(const QUrl &endereco, const QByteArray *corpoPost);
    // The answer has come or the request has failed.
    bool Terminada() const { return m_concluido || m_falha; }
    // Once it has ended: the whole answer, or the request's error.
    RespostaHttp Resultado();

private:
    friend class Motor;
    struct Amostra
    {
        qint64 tempo;   // counted time
        qint64 movidos; // body bytes so far
    };

    static size_t AoCabecalho(char *dados, size_t, size_t n, void *eu);
    static size_t AoCorpo(char *dados, size_t, size_t n, void *eu);
    static int AoPedir(void *eu, char *, char *, int, int);
    static CURLcode AoContextoTls(CURL *, void *contexto, void *eu);

    void Concluir(CURLcode resultado);
    void Falhar(std::exception_ptr falha);
    void LerCabecalho(QByteArrayView linha);
    void FimDoBloco();
    void ConferirCompleta();
    bool NoMeioDoCorpo() const;
    [[noreturn]] void Lancar(const QString &mensagem, bool corte);
    void Comecar();
    void Receber(QByteArrayView dados);
    void Inflar(size_t etapa, QByteArrayView dados);
    template<typename F>
    void NoReceptor(F &&f);
    void Guardar(QByteArrayView dados);
    void Descarregar();
    void VerificarRitmo();
    qint64 TempoContado() const;
    QString Servidor() const;
    EtapaDaConexao Etapa() const;
    QString Mensagem(CURLcode codigo) const;

    Motor &m_motor;
    CURL *m_easy = nullptr;
    bool m_iniciada = false;
    curl_slist *m_cabecalhosDoPedido = nullptr;
    char m_erro[CURL_ERROR_SIZE] = {};
    QString m_proxy; // host of the proxy in use, for messages
    ReceptorDoCorpo *m_receptor;
    qsizetype m_limiteDoCorpo;

    QTimer m_descarga; // hands a partial block over when the server pauses

    // The slow-transfer check, on the program's clock: body bytes over the
    // last stretch of the time limit, time inside a receiver left out.
    // Interim answers and trailers are no progress.
    std::unique_ptr<Temporizador> m_ritmo;
    qint64 m_inicio = 0;
    qint64 m_excluidoAntes = 0; // the engine's time inside receivers before this request began
    std::deque<Amostra> m_amostras;
    qint64 m_movidos = 0;

    // The answer being read and the last one complete.
    qsizetype m_bytesDeCabecalho = 0;
    bool m_esperaStatus = true;
    bool m_podeHaverTrailers = false;
    bool m_emPedacos = false; // chunked framing
    RespostaHttp m_resposta;
    QString m_servidorDaResposta;
    bool m_comecou = false;
    std::vector<std::unique_ptr<Inflador>> m_infladores; // outermost coding first
    int m_interino = 0;                                  // the status of the last interim answer
    qint64 m_esperado = -1;                              // the announced length, or -1
    qint64 m_corpoDaResposta = 0;                        // body bytes of the final answer, as served
    qint64 m_lidos = 0;
    QByteArray m_pendente;
    QElapsedTimer m_desdeOUltimoBloco; // pacing of the window, not a time-out

    bool m_ateFechar = false;            // the final answer's body ends when the connection does
    bool m_fechamentoTls = false;        // the server said so (close_notify) on the connection of this request
    const void *m_tlsDoPedido = nullptr; // that connection's TLS session
    bool m_fechamentoVisivel = false;    // this TLS library lets us see it
    bool m_http2 = false;                // that connection speaks HTTP/2, as its TLS chose

    bool m_tlsComecou = false; // a TLS handshake began: the connection itself stands
    bool m_concluido = false;
    CURLcode m_resultado = CURLE_OK;
    std::exception_ptr m_falha;
};

// The libcurl multi handle of one client: it drives every request of the
// client's job, several at once where they are independent (on one
// connection where the server multiplexes them), from socket notifiers and
// timers of the caller's thread; its connections stay open for the next
// requests of the job.
class Motor final
{
public:
    Motor(CURLSH *compartilhado, CertificadosDoCliente &certificados, Relogio &relogio, int tempoLimiteMs);
    ~Motor();
    Motor(const Motor &) = delete;
    Motor &operator=(const Motor &) = delete;

    // Lets the thread's events run until `pronta` holds, checked after
    // each request that ends.
    void Aguardar(const std::function<bool()> &pronta);

private:
    friend class Troca;
    struct Socket
    {
        std::unique_ptr<QSocketNotifier> leitura;
        std::unique_ptr<QSocketNotifier> escrita;
        int desejado = 0; // CURL_POLL_*
    };

    static int AoSocket(CURL *, curl_socket_t s, int oQue, void *eu, void *);
    static int AoTemporizador(CURLM *, long ms, void *eu);
    static void AoEventoTls(const ssl_st *ssl, int onde, int valor);

    void Acao(curl_socket_t s, int eventos);
    void AplicarSocket(Socket &socket);
    void Pausar();
    void Retomar();
    // Takes a request out of the engine when it has failed outside
    // libcurl's own calls; inside them, libcurl ends it itself.
    void Retirar(Troca &troca);

    CURLM *m_multi = nullptr;
    CURLSH *m_compartilhado;
    CertificadosDoCliente &m_certificados;
    Relogio &m_relogio;
    int m_tempoLimiteMs;

    Espera m_espera;
    QTimer m_temporizador; // libcurl's
    std::unordered_map<curl_socket_t, Socket> m_sockets;
    std::vector<Troca *> m_trocas; // those begun and not yet destroyed
    int m_pausas = 0;
    int m_noCurl = 0; // depth of libcurl's calls on the stack
    bool m_leuCorpo = false;
    qint64 m_restanteDoTemporizador = -1;
    qint64 m_excluido = 0; // time spent inside receivers, which counts against no server
};
