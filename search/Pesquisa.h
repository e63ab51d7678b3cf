#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// A to Z made small (no other letter, no locale), then every "_" made a blank.
// The result has the same length.
QString NormalizarTexto(QStringView texto);

// Drops every character up to U+0020 from both ends (U+00A0 stays).
QStringView AparaTexto(QStringView texto);

// Cuts at U+0020 only; empty pieces are dropped.
QList<QStringView> CortarPalavras(QStringView texto);

// True when the key's extension (from its last ".", unless a "\" or ":"
// comes after it) is ".txt" in any A-Z case, that is, when the key ends in it.
bool TemExtensaoTxt(QStringView chave);

// The words of one query, ready to be matched against many entries.
class Consulta final
{
public:
    explicit Consulta(QStringView textoDaConsulta);

    // True when nothing is left of the query after trimming.
    bool Vazia() const { return m_vazia; }
    // Every query word inside some word of the folded key.
    bool CorrespondeChave(QStringView chave) const;

private:
    bool m_vazia;
    QString m_dobrada;
    QList<QStringView> m_palavras;
    mutable std::vector<char16_t> m_chaveDobrada; // reused: a search allocates no fold per entry
};

// The keys of every catalogue line that matches, in catalogue order, exactly
// as written; lines without ";" and keys ending in ".txt" are never listed.
QStringList Pesquisar(const QStringList &catalogo, const Consulta &consulta);
