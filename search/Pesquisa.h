#pragma once

#include "catalogue/Catalogo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// A to Z made small (no other letter, no locale), then every "_" made a blank.
// The result has the same length.
QString NormalizarTexto(QStringView texto);

// Drops every character up to U+0020 from both ends (U+00A0 stays).
QStringView AparaTexto(QStringView texto);

// Cuts at U+0020 only; empty pieces are dropped.
QList<QStringView> CortarPalavras(QStringView texto);

// The words of one query, ready to be matched against many entries.
class Consulta final
{
public:
    explicit Consulta(QStringView textoDaConsulta);

    // True when nothing is left of the query after trimming.
    bool Vazia() const { return m_vazia; }
    // The folded query words in UTF-8, the form of the catalogue's folded keys.
    const std::vector<QByteArray> &Palavras() const { return m_palavras; }

private:
    bool m_vazia;
    std::vector<QByteArray> m_palavras;
};

// Catalogue indices, ascending.
using Resultados = std::vector<quint32>;

// The entries whose key holds every query word inside one of its words, in
// catalogue order; lines without ";" and keys ending in ".txt" are never
// listed. A query word holds no blank, so it lies inside some word of the
// folded key exactly when it occurs anywhere in it: each word is looked for
// through the catalogue's folded text as a whole, and the hits mapped back to
// their entries by the offsets.
Resultados Pesquisar(const ListaDeArquivos &catalogo, const Consulta &consulta);

// Where a word first occurs in [de, ate), or `ate`; the word is never empty.
using FuncaoDeProcura = const char *(*)(QByteArrayView palavra, const char *de, const char *ate);

// The scans this processor can run, the widest first: the search above uses
// the first. The others stay reachable so that each can be compared alike.
std::vector<FuncaoDeProcura> ProcurasDoProcessador();

// The same search through the scan given.
Resultados Pesquisar(const ListaDeArquivos &catalogo, const Consulta &consulta, FuncaoDeProcura procurar);
