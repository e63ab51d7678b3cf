#pragma once

#include "catalogue/Bloco.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

inline constexpr std::size_t NumeroDeCategorias = 4;

struct Categoria
{
    QString nome;             // also the first part of every entry key and the download folder
    QString idDaListaArquivo; // the list file's document identifier on the file host
};

// The four categories, always in this order: fetch order, catalogue order, summary order.
const std::array<Categoria, NumeroDeCategorias> &TabelaDeCategorias();

// The catalogue: the entries "<category>-<line>" in category order and
// list-file order, kept close to the bytes they came in: one block per list
// file. Only A-Z are folded in the keys: a query word holds neither "_" nor
// a blank, so whether the key's "_" is a blank cannot change a match.
class ListaDeArquivos final
{
public:
    qsizetype size() const { return m_contagem; }
    // The entry exactly as received: "<category>-<line>".
    QString at(qsizetype indice) const;
    QString operator[](qsizetype indice) const { return at(indice); }
    // The entry's key (the text before its first ";"); empty without one.
    QString Chave(qsizetype indice) const;
    // The first entry with a key equal to `chave` once A-Z are folded.
    std::optional<qsizetype> PrimeiraComChave(QStringView chave) const;

    // Adds the lines of one list file's body as entries of a category and
    // returns how many there were. The body is read in `charset` (an IANA
    // name; "UTF-8" is checked, cut into lines and its keys folded in one
    // pass, the others decoded first); a body that cannot be read adds
    // nothing and throws ErroPlataforma.
    qsizetype AcrescentarListaArquivo(int categoria, QByteArray corpo, const QByteArray &charset);

    const std::vector<Bloco> &Blocos() const { return m_blocos; }

private:
    const Bloco &BlocoDe(qsizetype indice) const;

    std::vector<Bloco> m_blocos;
    qsizetype m_contagem = 0;
};

// "<categoria>: <n> Arquivos."
QString LinhaDeResumo(const QString &categoria, qsizetype linhas);

// Each summary line and CR LF, one more CR LF, then "Total de <n> Arquivos".
QString RelatorioDeResumo(const QStringList &resumo, qsizetype entradas);

// An entry is read at its first ";": the key before it, the document
// identifier after it. An entry without ";" has neither.
struct PartesDaEntrada
{
    QStringView chave;
    QStringView identificador;

    friend bool operator==(const PartesDaEntrada &, const PartesDaEntrada &) = default;
};
std::optional<PartesDaEntrada> LerEntrada(QStringView entrada);

// What the program knows of the file host's files: rebuilt by each update,
// read by the search and the download, never stored.
struct Catalogo
{
    ListaDeArquivos ListaArquivos; // the entries, in category order and list-file order
    QStringList ListaResumo;       // one summary line per fetched category
};
