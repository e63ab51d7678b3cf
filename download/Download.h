#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Equal when of the same length and equal once a-z are taken as A-Z; no
// other character is folded.
bool IguaisSemCaixaAZ(QStringView a, QStringView b);

// Index of the first catalogue line whose key equals the selection.
std::optional<qsizetype> EncontrarLinhaDaSelecao(const QStringList &catalogo, QStringView selecao);

// The selection split at its first "-"; "Desconhecido" without one.
struct PartesDaSelecao
{
    QString pastaDaCategoria;
    QString nomeDoArquivo;

    bool operator==(const PartesDaSelecao &) const = default;
};
PartesDaSelecao DividirSelecao(QStringView selecao);

// False for names that would leave or misuse the category folder: empty,
// "." and "..", path delimiters, ":", control characters, the device names
// Windows reserves and names ending in a blank or ".".
bool NomeDeArquivoAceito(QStringView nome);

// The message for a refused file name.
QString MensagemDeNomeRecusado(const QString &nome);

// <executable folder><category>/<file name>
QString CaminhoDeDestino(const QString &pastaDoExecutavel, const PartesDaSelecao &partes);

// The identifier as a query value: every character outside A-Z a-z 0-9 - . _ ~
// as UTF-8 percent escapes, so it can add no parameter or fragment.
QString CodificarIdentificador(QStringView identificador);

// The bar position: received / expected × 100, half to even; 0 without a length.
int PosicaoDoProgresso(qint64 esperado, qint64 lidos);

// The overwrite question for an existing target.
QString PerguntaDeSubstituicao(const QString &caminho);
