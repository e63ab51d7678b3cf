#pragma once

#include "platform/Erro.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// The name the file host and the maker's server have always seen from this program.
inline constexpr auto AgenteDoUsuario = "Embarcadero URI Client/1.0";
inline constexpr int MaximoDeRedirecionamentos = 5;

struct RespostaHttp
{
    int status = 0;
    QUrl endereco; // of the final answer, after redirects
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    QByteArray corpo;    // empty when the body went to a receiver
    qint64 tamanho = -1; // the body's length as the client holds the answer to it (Content-Length); -1 without one

    QByteArray Cabecalho(QByteArrayView nome) const; // case-insensitive; empty when absent
};

// The connection ended, was reset or went silent while the body of a final
// answer below 300 was arriving: what arrived is good, and the rest may be
// asked for again. Not raised when the answer itself was wrong (a length
// that lies, broken framing) nor when a receiver failed.
class CorteDaTransferencia final : public ErroPlataforma
{
public:
    using ErroPlataforma::ErroPlataforma;
};

// The user's sentence for an answer that is not what was asked of the server.
QString RespostaInvalida(const QString &servidor);

// A body that contradicts its own answer (more or fewer bytes than its
// length, under any framing): none of its bytes can be trusted.
class RespostaContraditoria final : public ErroPlataforma
{
public:
    explicit RespostaContraditoria(const QString &servidor) : ErroPlataforma(RespostaInvalida(servidor)) {}
};

// The charset parameter of a Content-Type, without quotes; "UTF-8" when it
// has none or names "utf-8" in any case.
QByteArray CharsetDoCorpo(const QByteArray &contentType);

// The body as text: the charset of Content-Type (CharsetDoCorpo), a
// byte-order mark skipped, strict decoding.
QString CorpoComoTexto(const QByteArray &corpo, const QByteArray &contentType);

// Where the body of the final answer goes while it arrives.
struct ReceptorDoCorpo
{
    // Called once when the final answer's status and headers are known.
    std::function<void(const RespostaHttp &cabecalho)> aoComecar;
    // Called for every block of the body, in order.
    std::function<void(QByteArrayView bloco)> aoReceber;
    // For answers below 300: once before the body with 0, then after each block.
    std::function<void(qint64 esperado, qint64 lidos)> aoProgredir;
};

class Relogio;
class Troca;

// One client, for one job: its settings are applied to every request, and it
// keeps the cookies that answers set and the connections it opened for its
// own lifetime only. One libcurl multi handle drives all its requests, driven
// from the caller's thread, so a body goes from the socket to its receiver
// without passing through another thread; several independent requests can
// run at once, over one connection where the server speaks HTTP/2. A request
// blocks the caller while the thread's events run, user input held back
// (platform/os/Espera); but the receivers run inside that wait, and a
// receiver that processes pending events (as the download's progress does,
// to keep the window usable) lets input, timers and modal boxes run inside
// the request. While a receiver runs, the client's requests are paused and
// their time does not count. Failed requests raise ErroPlataforma; any
// status code is an answer, not an error. Requests go through the system's
// proxy for their address.
class ClienteHttp final
{
public:
    // `tempoLimiteMs` bounds any stretch of that length, connecting included,
    // in which a request moves less than one byte a second, measured on
    // `relogio`, which must outlive the client; time spent inside a receiver
    // does not count.
    explicit ClienteHttp(Relogio &relogio, const QString &arquivoCa = {}, int tempoLimiteMs = 60000);
    ~ClienteHttp();
    ClienteHttp(const ClienteHttp &) = delete;
    ClienteHttp &operator=(const ClienteHttp &) = delete;

    // The body is held in `corpo`, decoded, and may not grow past `limiteDoCorpo` bytes.
    RespostaHttp Get(const QUrl &endereco, qsizetype limiteDoCorpo);
    // The same for several addresses at once: every request goes out before
    // any answer is waited for, and `aoChegar` takes each answer in the order
    // of `enderecos`, as soon as it and the ones before it have arrived; the
    // others go on meanwhile, also while `aoChegar` handles events. A request
    // that fails raises its error in its turn, once the answers before it
    // were taken; the ones after it are dropped.
    void Get(const QList<QUrl> &enderecos, qsizetype limiteDoCorpo,
             const std::function<void(qsizetype indice, RespostaHttp resposta)> &aoChegar);
    // The body goes to the receiver as served, byte for byte. `cabecalhos`
    // are sent besides the client's own ("Range: bytes=…").
    RespostaHttp Get(const QUrl &endereco, ReceptorDoCorpo &receptor, const QList<QByteArray> &cabecalhos = {});
    // A form post (application/x-www-form-urlencoded).
    RespostaHttp Post(const QUrl &endereco, const QByteArray &corpo, ReceptorDoCorpo &receptor);

private:
    struct Requisicao;
    std::unique_ptr<Troca> Iniciar(const Requisicao &requisicao);
    RespostaHttp Executar(const Requisicao &requisicao);

    struct Sessao;
    std::unique_ptr<Sessao> m_sessao;
};
