#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>

// "a.b.c.d" from the two halves of a file version.
QString TextoDaVersao(std::uint32_t maisSignificativa, std::uint32_t menosSignificativa);

// The version text of the executable at this path, read anew at every call:
// "a.b.c.d", "Versão desconhecida" without a version block, or the empty
// text when the block cannot be read.
QString ObterVersaoAtual(const QString &caminhoExecutavel);

// The update information on the maker's server, whose address ends in "/".
QUrl EnderecoDaVersao(const QString &servidor);

// The most the update information may hold; past it the request fails.
inline constexpr qsizetype LimiteDaVersao = 64 * 1024;

// What the maker's server answered about the published version.
struct VersaoDoServidor
{
    enum class Tipo {
        SemValor,  // not one well-formed JSON value: ignored silently
        NaoObjeto, // valid JSON, but not an object
        SemMembro, // an object without "versao"
        Texto,
    };
    Tipo tipo = Tipo::SemValor;
    QString texto; // "versao" as text (Texto), or the error's message

    bool operator==(const VersaoDoServidor &) const = default;
};

VersaoDoServidor LerVersaoDoServidor(const QString &corpo);

// The four-line notice of a different published version.
QString AvisoDeAtualizacao(const QString &versaoAtual, const QString &versaoDisponivel);

// What the start-up check shows, from the running version and the server's answer.
struct DecisaoDaVersao
{
    enum class Tipo {
        Silencio, // the same version, or an answer that is no JSON at all
        Aviso,    // a different version: the notice, then the self-update item
        Erro,     // the check failed: its message
    };
    Tipo tipo = Tipo::Silencio;
    QString texto; // the message to show (Aviso, Erro)

    bool operator==(const DecisaoDaVersao &) const = default;
};

DecisaoDaVersao DecidirVersao(const QString &versaoAtual, const QString &corpo);

// The check's error message for a failure of the request itself.
DecisaoDaVersao FalhaDaVerificacao(const QString &mensagem);
