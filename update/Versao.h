#pragma once

#include <QString>

#include <cstdint>

// "a.b.c.d" from the two halves of a file version.
QString TextoDaVersao(std::uint32_t maisSignificativa, std::uint32_t menosSignificativa);

// The version text of the executable at this path, read anew at every call:
// "a.b.c.d", "Versão desconhecida" without a version block, or the empty
// text when the block cannot be read.
QString ObterVersaoAtual(const QString &caminhoExecutavel);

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
