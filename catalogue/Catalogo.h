#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtEndian>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

inline constexpr std::size_t NumeroDeCategorias = 4;

// The most a list file may hold once decoded; past it the request fails.
inline constexpr qsizetype LimiteDaListaDeArquivos = 256 * 1024 * 1024;

struct Categoria
{
    QString nome;             // also the first part of every entry key and the download folder
    QString idDaListaArquivo; // the list file's document identifier on the file host
};

// The four categories, always in this order: fetch order, catalogue order, summary order.
const std::array<Categoria, NumeroDeCategorias> &TabelaDeCategorias();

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

// The catalogue: the entries "<category>-<line>" in category order and
// list-file order, kept close to the bytes they came in. A list file's body
// stays as received, its breaks included, one offset per entry, the category
// once for them all. Its keys are folded in place once, when the list is
// added, so that the search reads them as they are; one bit per byte gives
// the capitals back. Only A-Z are folded there: a query word holds neither
// "_" nor a blank, so whether the key's "_" is a blank cannot change a match.
class ListaDeArquivos final
{
public:
    // The entries of one list file, or a run of entries given as texts.
    struct Bloco
    {
        int categoria = -1;           // into TabelaDeCategorias(); -1: each line is a whole entry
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

    ListaDeArquivos() = default;
    ListaDeArquivos(std::initializer_list<QString> entradas);
    ListaDeArquivos(const QStringList &entradas);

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

    friend bool operator==(const ListaDeArquivos &a, const ListaDeArquivos &b);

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
