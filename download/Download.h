#pragma once

#include "catalogue/Catalogo.h"
#include "download/Parcial.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>
#include <string>

// Index of the first catalogue line whose key equals the selection.
std::optional<qsizetype> EncontrarLinhaDaSelecao(const ListaDeArquivos &catalogo, QStringView selecao);

// The selection split at its first "-"; "Desconhecido" without one.
struct PartesDaSelecao
{
    QString pastaDaCategoria;
    QString nomeDoArquivo;

    bool operator==(const PartesDaSelecao &) const = default;
};
PartesDaSelecao DividirSelecao(QStringView selecao);

// False for names that would leave or misuse the category folder: empty,
// "." and "..", path delimiters, control characters, the characters
// < > : " | ? * and the device names Windows reserves (CON, CONIN$, COM1,
// COM¹ …), and names ending in a blank or ".".
bool NomeDeArquivoAceito(QStringView nome);

// The most the download adds to a file's name while the file is written.
inline constexpr qsizetype SufixoMaisLongo = std::char_traits<char>::length(SufixoDoRegistro);

enum class SistemaDeArquivos { Windows, Linux };
#ifdef Q_OS_WIN
inline constexpr SistemaDeArquivos SistemaDeArquivosDesteComputador = SistemaDeArquivos::Windows;
#else
inline constexpr SistemaDeArquivos SistemaDeArquivosDesteComputador = SistemaDeArquivos::Linux;
#endif

// Whether the file `nome` at `caminho`, with the download's longest suffix,
// fits what the file system takes: 255 UTF-16 units in a name and 32,758 in
// a path on Windows, 255 bytes of UTF-8 in a name and 4,095 in a path on Linux.
bool CabeNoSistema(QStringView nome, QStringView caminho, SistemaDeArquivos sistema);

// The message for a refused file name.
QString MensagemDeNomeRecusado(const QString &nome);
// The refusal of a name that is allowed but, with its folder, longer than the system takes.
QString MensagemDeNomeLongoDemais(const QString &nome);

// What a press of the download button does for the catalogue entry of the
// selected row: refuse with a message, or fetch `endereco` into `destino`
// inside `pastaDaCategoria`. The row's key is the selection: it names the
// folder and the file, and the first line with an equal key supplies the
// document identifier.
struct PlanoDeDownload
{
    QString recusa; // shown instead of downloading; empty when the download goes ahead
    QUrl endereco;
    QString pastaDaCategoria;
    QString destino;
};
PlanoDeDownload PlanejarDownload(const ListaDeArquivos &catalogo, qsizetype entrada, const QString &prefixoDownload,
                                 const QString &pastaDoExecutavel);

// <executable folder><category>/<file name>
QString CaminhoDeDestino(const QString &pastaDoExecutavel, const PartesDaSelecao &partes);

// The identifier as a query value: every character outside A-Z a-z 0-9 - . _ ~
// as UTF-8 percent escapes, so it can add no parameter or fragment.
QString CodificarIdentificador(QStringView identificador);

// The bar position: received / expected × 100, half to even, within 0..100; 0 without a length.
int PosicaoDoProgresso(qint64 esperado, qint64 lidos);

// The overwrite question for an existing target.
QString PerguntaDeSubstituicao(const QString &caminho);
