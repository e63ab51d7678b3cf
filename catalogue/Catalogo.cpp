/*
 * Keeps the catalogue as blocks of UTF-8 lines and turns them back into entry texts. Entries
 * arrive either as texts, grouped into runs of one category, or as a whole list file's body; both
 * ways end a block with FecharBloco. To read an entry, BlocoDe finds the block that holds its
 * index, and subtracting `primeira` gives the line within it. Keys lie folded in the text, so
 * reading restores their capitals from the bits, while lookup by key compares the folded bytes in
 * place.
 */
#include "catalogue/Catalogo.h"

#include "catalogue/CaixaAZ.h"
#include "catalogue/LeituraDaLista.h"
#include "platform/text/Codificacao.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// UTF-8 that is known to be well formed, as text; a U+FEFF at its start is
// a character of the line, not a mark to skip (QString::fromUtf8 would drop it).
QString Texto(QByteArrayView utf8)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decodificador.decode(utf8);
}

QByteArray PrefixoDobrado(int categoria)
{
    if (categoria < 0)
        return {};
    QByteArray prefixo = TabelaDeCategorias()[size_t(categoria)].nome.toUtf8() + '-';
    for (char &c : prefixo)
        c = DobrarParaPesquisa(c);
    return prefixo;
}

ListaDeArquivos::Bloco NovoBloco(int categoria, qsizetype primeira)
{
    ListaDeArquivos::Bloco bloco;
    bloco.categoria = categoria;
    bloco.primeira = primeira;
    bloco.prefixoDobrado = PrefixoDobrado(categoria);
    return bloco;
}

} // namespace

const std::array<Categoria, NumeroDeCategorias> &TabelaDeCategorias()
{
    static const std::array<Categoria, NumeroDeCategorias> tabela{{
        {QStringLiteral("Bios"), QStringLiteral("1lmLXLCTbudNEw8GDv-jFpDDqdfG_izgr")},
        {QStringLiteral("BoardViews"), QStringLiteral("1GeVHzPt7b5E5moMow7JM7dD3rTYuTnvT")},
        {QStringLiteral("Esquemas"), QStringLiteral("1sevFzcUcr7mwNoN4EKL83e4VfN85kj9v")},
        {QStringLiteral("Compactados"), QStringLiteral("1p7jCToryWeiB3GRF93c2aTRMHLr0mEm9")},
    }};
    return tabela;
}

bool TemExtensaoTxt(QStringView chave)
{
    // "txt" holds no ".", "\" or ":", so the extension is ".txt" exactly when
    // the key ends in it.
    if (chave.size() < 4)
        return false;
    const char16_t *ultimas = chave.utf16() + chave.size() - 4;
    constexpr char16_t txt[] = u".txt";
    return std::equal(ultimas, ultimas + 4, txt, [](char16_t c, char16_t t) { return MinusculaAZ(c) == t; });
}

ListaDeArquivos::ListaDeArquivos(std::initializer_list<QString> entradas) : ListaDeArquivos(QStringList(entradas)) {}

ListaDeArquivos::ListaDeArquivos(const QStringList &entradas)
{
    for (const QString &entrada : entradas) {
        int categoria = -1;
        QStringView linha = entrada;
        const qsizetype hifen = entrada.indexOf(u'-');
        // "Bios-x;1" becomes category 0 with the line "x;1". The name must match exactly, case
        // included; an entry without a hyphen, or with another text before its first one, stays
        // whole under category -1.
        for (size_t c = 0; hifen >= 0 && c < NumeroDeCategorias; ++c) {
            if (QStringView(entrada).first(hifen) == TabelaDeCategorias()[c].nome) {
                categoria = int(c);
                linha = QStringView(entrada).sliced(hifen + 1);
            }
        }
        // Only neighbours of one category share a block, which keeps the given order: categories
        // 0, 0, 1, 0 make three blocks. The previous block is closed here because no line is added
        // to it afterwards.
        if (m_blocos.empty() || m_blocos.back().categoria != categoria) {
            if (!m_blocos.empty())
                FecharBloco(m_blocos.back());
            m_blocos.push_back(NovoBloco(categoria, m_contagem));
        }
        AcrescentarLinha(m_blocos.back(), linha.toUtf8());
        ++m_contagem;
    }
    if (!m_blocos.empty())
        FecharBloco(m_blocos.back());
}

QByteArray ListaDeArquivos::Bloco::Linha(qsizetype e) const
{
    QByteArray linha = LinhaDobrada(e).toByteArray();
    const qsizetype inicio = InicioDaLinha(e);
    for (qsizetype i = 0; i < linha.size(); ++i) {
        // The bits are numbered by position in the block's whole text, hence `inicio + i`: byte 3
        // of a line that starts at 10 has bit 13, which is bit 5 of byte 1. Flipping 0x20 turns
        // "a" (0x61) back into "A" (0x41).
        if (capitais[size_t((inicio + i) / 8)] & (1u << ((inicio + i) % 8)))
            linha[i] = char(linha[i] ^ 0x20);
    }
    return linha;
}

const ListaDeArquivos::Bloco &ListaDeArquivos::BlocoDe(qsizetype indice) const
{
    // Finds the first block that starts past the index, then steps back one. With blocks starting
    // at 0, 3 and 3, index 3 lands in the last, since the middle one is empty. The index must lie
    // within 0 to size() - 1: an empty list has no block to step back to.
    const auto depois =
        std::upper_bound(m_blocos.begin(), m_blocos.end(), indice, [](qsizetype i, const Bloco &bloco) { return i < bloco.primeira; });
    return *std::prev(depois);
}

QString ListaDeArquivos::at(qsizetype indice) const
{
    const Bloco &bloco = BlocoDe(indice);
    const QString linha = Texto(bloco.Linha(indice - bloco.primeira));
    if (bloco.categoria < 0)
        return linha;
    return TabelaDeCategorias()[size_t(bloco.categoria)].nome % u'-' % linha;
}

QString ListaDeArquivos::Chave(qsizetype indice) const
{
    const Bloco &bloco = BlocoDe(indice);
    const QByteArray linha = bloco.Linha(indice - bloco.primeira);
    const qsizetype separador = linha.indexOf(';');
    if (separador < 0)
        return {};
    const QString chave = Texto(linha.first(separador));
    if (bloco.categoria < 0)
        return chave;
    return TabelaDeCategorias()[size_t(bloco.categoria)].nome % u'-' % chave;
}

std::optional<qsizetype> ListaDeArquivos::PrimeiraComChave(QStringView chave) const
{
    const QByteArray procurada = chave.toUtf8();
    for (const Bloco &bloco : m_blocos) {
        QByteArrayView resto = procurada;
        if (bloco.categoria >= 0) {
            const QByteArray prefixo = TabelaDeCategorias()[size_t(bloco.categoria)].nome.toUtf8() + '-';
            // The length is checked before `first`, which must not be asked for more bytes than
            // there are. A selection of another category skips the whole block without reading its
            // lines.
            if (resto.size() < prefixo.size() || !IguaisSemCaixaAZ(resto.first(prefixo.size()), prefixo))
                continue;
            resto = resto.sliced(prefixo.size());
        }
        for (qsizetype e = 0; e < bloco.Contagem(); ++e) {
            // Folded already: equal to the folded selection means equal but for A-Z.
            const QByteArrayView chaveDobrada = bloco.ChaveDobrada(e);
            if (bloco.TemSeparador(e) && IguaisSemCaixaAZ(chaveDobrada, resto))
                return bloco.primeira + e;
        }
    }
    return std::nullopt;
}

qsizetype ListaDeArquivos::AcrescentarListaArquivo(int categoria, QByteArray corpo, const QByteArray &charset)
{
    const bool utf8 = charset == "UTF-8";
    // Other charsets are rare in list files: decoded whole, then kept as UTF-8.
    if (!utf8)
        corpo = DecodificarCharset(charset, std::exchange(corpo, {})).toUtf8();
    // The block stays local until it is complete, so when LerCorpo throws, neither the count nor
    // the list of blocks has changed.
    Bloco bloco = NovoBloco(categoria, m_contagem);
    // The body becomes the block's text; nothing else keeps it.
    LerCorpo(bloco, std::move(corpo), utf8);
    FecharBloco(bloco);
    // Contagem() is one less than the number of offsets, so it is right only after FecharBloco has
    // added the closing one; it is read here because the block is moved away below.
    const qsizetype linhas = bloco.Contagem();
    m_contagem += linhas;
    m_blocos.push_back(std::move(bloco));
    return linhas;
}

bool operator==(const ListaDeArquivos &a, const ListaDeArquivos &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Entries are compared as restored texts, so two lists are equal even when their blocks
        // are divided differently.
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

QString LinhaDeResumo(const QString &categoria, qsizetype linhas)
{
    return categoria % QStringLiteral(": ") % QString::number(linhas) % QStringLiteral(" Arquivos.");
}

QString RelatorioDeResumo(const QStringList &resumo, qsizetype entradas)
{
    QString relatorio;
    for (const QString &linha : resumo)
        relatorio += linha % QStringLiteral("\r\n");
    return relatorio % QStringLiteral("\r\nTotal de ") % QString::number(entradas) % QStringLiteral(" Arquivos");
}

std::optional<PartesDaEntrada> LerEntrada(QStringView entrada)
{
    const qsizetype separador = entrada.indexOf(u';');
    if (separador < 0)
        return std::nullopt;
    // Both parts are views into the caller's text and must not outlive it. "a;b;c" gives "a" and
    // "b;c".
    return PartesDaEntrada{entrada.first(separador), entrada.sliced(separador + 1)};
}
