#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

// A catalogue whose keys exercise the search: folding, the .txt rule, lines
// without an identifier, duplicates, separators inside names.
inline const QStringList EntradasDaPesquisa = {
    QStringLiteral("Esquemas-NOTE_A15_REV2.0.pdf;1a"),
    QStringLiteral("Bios-NOTEA15.bin;1b"),
    QStringLiteral("Compactados-LEIAME.TXT;1c"),
    QStringLiteral("Compactados-LEIAME.TXT.zip;1d"),
    QStringLiteral("Esquemas-instalação.pdf;1e"),
    QStringLiteral("Esquemas-AÇÃO.pdf;1f"),
    QStringLiteral("Bios-sem separador note"),
    QStringLiteral("Bios-dup.bin;1g"),
    QStringLiteral("Bios-dup.bin;1h"),
    QStringLiteral("Bios-pasta.txt\\nome;1i"),
    QStringLiteral("Bios-c.TxT:fluxo;1j"),
    QStringLiteral("Bios-ação.Txt;1k"),
    QStringLiteral("Bios-tab\there.bin;1l"),
    QStringLiteral("Bios-chave;com;mais.txt"),
    QStringLiteral("Bios-"),
};

// The keys of the entries at those places, in that order.
inline QStringList Chaves(std::initializer_list<int> indices)
{
    QStringList chaves;
    for (int i : indices)
        chaves.append(EntradasDaPesquisa[i].left(EntradasDaPesquisa[i].indexOf(u';')));
    return chaves;
}
