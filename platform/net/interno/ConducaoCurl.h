#pragma once

#include "SoNoCliente.h"

#include "LeituraDoCabecalho.h"
#include "MensagensDeRede.h"
#include "RitmoDaTransferencia.h"
#include "platform/net/ClienteHttp.h"
#include "platform/os/Espera.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class CertificadosDoCliente;
class Motor;
class Relogio;
class Temporizador;
struct ssl_st;

// One request of a job: its easy handle on the job's engine, the heads of
// its answers, its pace, and the final answer's body on its way to the
// receiver. Made fresh for each request.
class Troca final
{
public:
    // `cabecalhos` are sent besides the client's own.
    Troca(Motor &motor, ReceptorDoCorpo &receptor, const QList<QByteArray> &cabecalhos);
    ~Troca();
    Troca(const Troca &) = delete;
    Troca &operator=(const Troca &) = delete;

    // Sends the request; the engine drives it from then on.
    void Iniciar(const QUrl &endereco, const QByteArray *corpoPost);
    // The answer has come or the request has failed.
    bool Terminada() const { return m_resultado || m_falha; }
    // Once it has ended: the answer, its body handed to the receiver, or the
    // request's error.
    RespostaHttp Resultado();

private:
    friend class Motor;
    // What the request knows of the connection that carries it, found anew
    // for every request libcurl sends, on a connection new or reused.
    struct Conexao
    {
        const void *tls = nullptr;  // its TLS session
        bool fechamentoTls = false; // the server closed it orderly (close_notify)
        bool http2 = false;         // it speaks HTTP/2, as its TLS chose
    };

    static size_t AoCabecalho(char *dados, size_t, size_t n, void *eu);
    static size_t AoCorpo(char *dados, size_t, size_t n, void *eu);
    static int AoPedir(void *eu, char *, char *, int, int);
    static CURLcode AoContextoTls(CURL *, void *contexto, void *eu);

    void Concluir(CURLcode resultado);
    void Falhar(std::exception_ptr falha);
    void LerCabecalho(QByteArrayView linha);
    void FimDaCabeca();
    void ConferirCompleta();
    bool NoMeioDoCorpo() const;
    [[noreturn]] void Lancar(const QString &mensagem, bool corte);
    void Comecar();
    void Receber(QByteArrayView dados);
    template<typename F>
    void NoReceptor(F &&f);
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
    ReceptorDoCorpo &m_receptor;

    // The slow-transfer check, on the program's clock, time inside a
    // receiver left out.
    RitmoDaTransferencia m_ritmo;
    std::unique_ptr<Temporizador> m_olhadas;
    qint64 m_inicio = 0;
    qint64 m_excluidoAntes = 0; // the engine's time inside receivers before this request began

    LeituraDoCabecalho m_cabecalho;
    bool m_comecou = false;       // the receiver has the final answer
    qint64 m_corpoDaResposta = 0; // body bytes of the final answer, as served

    // The body goes to the receiver in blocks.
    QByteArray m_pendente;
    qint64 m_lidos = 0;                // handed over so far
    QTimer m_descarga;                 // hands a partial block over when the server pauses
    QElapsedTimer m_desdeOUltimoBloco; // pacing of the window, not a time-out

    Conexao m_conexao;
    bool m_fechamentoVisivel = false; // this TLS library lets us see the close_notify
    bool m_tlsComecou = false;        // a TLS handshake began: the connection itself stands

    std::optional<CURLcode> m_resultado; // libcurl's, once it has ended the request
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
    void Reter(curl_socket_t s, int eventos);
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
    bool m_temporizadorRetido = false; // libcurl's timer came due in a pause
    qint64 m_excluido = 0;             // time spent inside receivers, which counts against no server
};
