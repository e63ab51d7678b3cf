#pragma once

#include "Descompressao.h"
#include "MensagensDeRede.h"
#include "platform/net/ClienteHttp.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <deque>
#include <unordered_map>
#include <vector>

class CertificadosDoCliente;
class Relogio;
class Temporizador;
struct ssl_st;

// One request on a multi handle of its own, driven by socket notifiers and
// timers of the caller's thread.
class Troca final
{
public:
    Troca(CURLSH *compartilhado, CertificadosDoCliente &certificados, Relogio &relogio, int tempoLimiteMs, ReceptorDoCorpo *receptor,
          qsizetype limiteDoCorpo, const QList<QByteArray> &cabecalhos);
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
    struct Amostra
    {
        qint64 tempo;   // counted time
        qint64 movidos; // body bytes so far
    };

    static int AoSocket(CURL *, curl_socket_t s, int oQue, void *eu, void *);
    static int AoTemporizador(CURLM *, long ms, void *eu);
    static size_t AoCabecalho(char *dados, size_t, size_t n, void *eu);
    static size_t AoCorpo(char *dados, size_t, size_t n, void *eu);
    static int AoPedir(void *eu, char *, char *, int, int);
    static CURLcode AoContextoTls(CURL *, void *contexto, void *eu);
    static void AoEventoTls(const ssl_st *ssl, int onde, int valor);

    void Acao(curl_socket_t s, int eventos);
    void AplicarSocket(Socket &socket);
    void Pausar();
    void Retomar();
    void Falhar(std::exception_ptr falha);
    void Acordar();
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

    CURLM *m_multi = nullptr;
    CURL *m_easy = nullptr;
    curl_slist *m_cabecalhosDoPedido = nullptr;
    char m_erro[CURL_ERROR_SIZE] = {};
    CertificadosDoCliente &m_certificados;
    Relogio &m_relogio;
    QString m_proxy; // host of the proxy in use, for messages
    int m_tempoLimiteMs;
    ReceptorDoCorpo *m_receptor;
    qsizetype m_limiteDoCorpo;

    QEventLoop m_laco;
    QTimer m_temporizador; // libcurl's
    QTimer m_descarga;     // hands a partial block over when the server pauses
    std::unordered_map<curl_socket_t, Socket> m_sockets;
    int m_pausas = 0;
    qint64 m_restanteDoTemporizador = -1;

    // The slow-transfer check, on the program's clock: body bytes over the
    // last stretch of the time limit, time inside a receiver left out.
    // Interim answers and trailers are no progress.
    std::unique_ptr<Temporizador> m_ritmo;
    qint64 m_inicio = 0;
    qint64 m_tempoExcluido = 0;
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

    bool m_tlsComecou = false; // a TLS handshake began: the connection itself stands
    bool m_leuCorpo = false;
    bool m_concluido = false;
    CURLcode m_resultado = CURLE_OK;
    bool m_acordado = false;
    std::exception_ptr m_falha;
};
