#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtEndian>

#include <cstring>
#include <vector>

// True when the key's extension (from its last ".", unless a "\" or ":"
// comes after it) is ".txt" in any A-Z case, that is, when the key ends in it.
bool TemExtensaoTxt(QStringView chave);
// The same for a key in UTF-8, asked once per line as a list is read: its
// last four bytes compared at once. Setting bit 5 makes "T" and "X" small and
// leaves "." as it is, and no other byte becomes "t" or "x" by it.
inline bool TemExtensaoTxt(QByteArrayView chaveUtf8)
{
    if (chaveUtf8.size() < 4)
        return false;
    quint32 ultimas;
    std::memcpy(&ultimas, chaveUtf8.data() + chaveUtf8.size() - 4, sizeof ultimas);
    return (qFromLittleEndian(ultimas) | 0x20202000u) == 0x7478742Eu;
}

// The entries of one list file as the catalogue keeps them: the body as
// received, its breaks included, one offset per entry, the category once for
// them all. Its keys are folded in place, so that the search reads them as
// they are; one bit per byte gives the capitals back.
struct Bloco
{
    int categoria = 0;            // into TabelaDeCategorias()
    qsizetype primeira = 0;       // the catalogue index of the block's first entry
    QByteArray texto;             // the lines in UTF-8 as received, with their breaks, keys folded
    std::vector<quint8> capitais; // bit i % 8 of byte i / 8: the byte i of `texto` was a capital A-Z
    // Where each line starts in `texto`, with BitListavel set when the
    // entry can be listed (a ";" and no ".txt"); then where the last ends.
    std::vector<quint32> inicio;
    // Where each line's key ends (its first ";", or the line's end when it
    // has none), with the length of the break after the line (0 to 2) in
    // the top bits.
    std::vector<quint32> fimDaChave;
    QByteArray prefixoDobrado; // the folded "<category>-" that begins every key of the block
    // How often each pair of bytes (first * 256 + second) stands in a
    // sample of the folded keys: how rare a word is, before looking for it.
    std::vector<quint16> pares;

    static constexpr quint32 BitListavel = 0x80000000u;
    static constexpr int BitsDaQuebra = 30;
    static constexpr quint32 MascaraDaPosicao = (1u << BitsDaQuebra) - 1;

    qsizetype Contagem() const { return qsizetype(inicio.size()) - 1; }
    bool Listavel(qsizetype e) const { return inicio[e] & BitListavel; }
    qsizetype InicioDaLinha(qsizetype e) const { return inicio[e] & ~BitListavel; }
    qsizetype FimDaChave(qsizetype e) const { return fimDaChave[e] & MascaraDaPosicao; }
    qsizetype FimDaLinha(qsizetype e) const { return InicioDaLinha(e + 1) - qsizetype(fimDaChave[e] >> BitsDaQuebra); }
    // The line as kept, its key folded.
    QByteArrayView LinhaDobrada(qsizetype e) const
    {
        return QByteArrayView(texto).sliced(InicioDaLinha(e), FimDaLinha(e) - InicioDaLinha(e));
    }
    // The line as received.
    QByteArray Linha(qsizetype e) const;
    bool TemSeparador(qsizetype e) const { return FimDaChave(e) < FimDaLinha(e); }
    // The folded key: the line up to its first ";" (the whole line without one).
    QByteArrayView ChaveDobrada(qsizetype e) const
    {
        return QByteArrayView(texto).sliced(InicioDaLinha(e), FimDaChave(e) - InicioDaLinha(e));
    }
};

// The most a list file may hold once decoded; past it the request fails.
inline constexpr qsizetype LimiteDaListaDeArquivos = 256 * 1024 * 1024;
// Any single-byte charset is at most three times as long in UTF-8, and
// UTF-16 at most one and a half: every offset fits beside the flags.
static_assert(3 * LimiteDaListaDeArquivos <= qsizetype(Bloco::MascaraDaPosicao));
