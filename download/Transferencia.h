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
// as it was on every other outcome. Step by step (Transferencia.cpp):
//  1. AbrirOParcial: a partial of the same address whose record proves it
//     is opened after the bytes it is trusted with (of one that holds every
//     byte, the last is asked again, to prove the file unchanged); anything
//     else of those names (a link, a second name, a record that does not
//     read) is removed.
//  2. PrimeiraRodada: the address, with Range and If-Range for the partial;
//     a confirmation page of the file host is followed once, with the same
//     client so that its cookies carry over; a refusal page or another
//     status ends here. A continuation refused there (another file, a 416)
//     starts the file over once.
//  3. Continuar: when the line drops in the middle of the file, the rest is
//     asked for again from the file's own address, after waits of 1, 2, 4,
//     8 and 16 s on `relogio`, each told to `aoEsperar` as it begins, up to
//     five cuts in a row (growth of the file renews the count; an honest
//     range that ends early is asked on at once; a 416 starts the file over
//     once); the bar goes on from where it stood. After the last try, the
//     error of the cut is raised.
//  4. Concluir: the file takes its name only when the bytes on disk are the
//     total its answers gave.
//  5. Encerrar: what arrived of a download that did not end stays in the
//     partial with its record (Parcial.h), and the next call for the same
//     address continues it, a full disk's bytes included; a server that
//     contradicted itself ("Resposta inválida do servidor …", a length its
//     body does not keep among them), a partial that cannot be continued
//     or a download that brought nothing leave neither.
ResultadoDoDownload BaixarArquivo(ClienteHttp &cliente, const QUrl &endereco, const QString &destino,
                                  const std::function<void(qint64 esperado, qint64 lidos)> &aoProgredir,
                                  const std::function<void(int esperaMs)> &aoEsperar, Relogio &relogio);

// The user's message for an outcome other than Concluido.
QString MensagemDoResultado(const ResultadoDoDownload &resultado);
