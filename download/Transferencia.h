#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class ClienteHttp;
class Relogio;

struct ResultadoDoDownload
{
    enum class Tipo {
        Concluido, // the file is complete at the target
        ErroHttp,  // a final status other than 200
        Recusado,  // the file host answered with a page instead of the file
    };
    Tipo tipo = Tipo::Concluido;
    int status = 0;
    QString motivo; // the file host's reason, when its page gives one

    bool operator==(const ResultadoDoDownload &) const = default;
};

// Fetches the file into "<target>.parcial", which replaces the target only
// when the whole file has arrived with status 200; an existing target stays
// as it was on every other outcome. A confirmation page of the file host is
// followed once, with the same client so that its cookies carry over. When
// the line drops in the middle of the file, the rest is asked for again from
// the file's own address (Range, If-Range), up to five times in a row after
// waits of 1, 2, 4, 8 and 16 s on `relogio`, each told to `aoEsperar` as it
// begins; the bar goes on from where it stood. After the last try, the error of the cut is raised; a continuation
// that contradicts itself or the file raises "Resposta inválida do
// servidor …". The file takes its name only when the bytes on disk are the
// total its answers gave. What arrived of a download that did not end stays
// in the partial with its record (Parcial.h), and the next call for the
// same address continues it; a server that contradicted itself, a failing
// disk or a download that brought nothing leave neither.
ResultadoDoDownload BaixarArquivo(ClienteHttp &cliente, const QUrl &endereco, const QString &destino,
                                  const std::function<void(qint64 esperado, qint64 lidos)> &aoProgredir,
                                  const std::function<void(int esperaMs)> &aoEsperar, Relogio &relogio);

// The user's message for an outcome other than Concluido.
QString MensagemDoResultado(const ResultadoDoDownload &resultado);
