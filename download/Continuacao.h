#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

struct RespostaHttp;

// True for an HTML answer where the file was expected: a page of the file
// host, never the file, which always comes as an attachment.
bool EhPaginaEmVezDoArquivo(const RespostaHttp &resposta);

// "bytes A-B/T" of a 206: the first and the last byte the body brings and
// the file's total (-1 for "*").
struct FaixaDeConteudo
{
    qint64 inicio = -1;
    qint64 fim = -1;
    qint64 total = -1;

    bool operator==(const FaixaDeConteudo &) const = default;
};
// nullopt for anything but a well-formed range whose end is not before its start.
std::optional<FaixaDeConteudo> LerFaixa(QByteArrayView contentRange);

// What proves that the bytes kept are still the file's: a strong ETag, else
// the Last-Modified date. A weak tag proves nothing about the bytes.
struct Validador
{
    enum class Tipo {
        Nenhum,  // the answer gave none: a continuation goes without If-Range
        Etag,    // a strong tag
        Data,    // Last-Modified
        SoFraco, // only a weak tag: the file is started over, never continued
    };
    Tipo tipo = Tipo::Nenhum;
    QByteArray valor;

    bool operator==(const Validador &) const = default;
};
Validador ValidadorDaResposta(const RespostaHttp &resposta);

// One continuation asked for: the bytes from `inicio`, of a file of `total`
// bytes (-1 while no answer gave it), still as `validador` knew it.
struct PedidoDeContinuacao
{
    qint64 inicio = 0;
    qint64 total = -1;
    Validador validador;

    bool operator==(const PedidoDeContinuacao &) const = default;
};

// Whether an answer to a continuation is exactly what was asked for.
struct AvaliacaoDaContinuacao
{
    enum class Veredito {
        Aceita,        // the 206 asked for: its body goes on from `inicio` up to `fim`
        Recomeca,      // a 200 with the file: it comes whole again
        Recusada,      // not the continuation (another status, another start or file): the cut stands
        Invalida,      // a 206 that contradicts itself or the download: the server cannot be trusted
        ForaDoArquivo, // a 416: the file as the server has it now does not reach the start asked for
    };
    Veredito veredito = Veredito::Recusada;
    qint64 fim = -1;   // Aceita: the last byte the body brings
    qint64 total = -1; // Aceita, Recomeca: the download's total from now on (-1 unknown)

    bool operator==(const AvaliacaoDaContinuacao &) const = default;
};
AvaliacaoDaContinuacao AvaliarContinuacao(const PedidoDeContinuacao &pedido, const RespostaHttp &resposta);
