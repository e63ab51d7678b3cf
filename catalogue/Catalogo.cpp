/*
 * Keeps the entries in one block per list file and turns them back into text on request. An index
 * over the whole catalogue is resolved first to its block, then to a line inside it, and the
 * category's name is put in front only when an entry is read. The running count is both the
 * catalogue's size and the first index of the next block, so blocks stay sorted by index. The
 * functions at the end format the summary and split an entry's text.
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
    // Folded with the search's fold, which also turns "_" into a blank; "Bios" gives "bios-".
    QByteArray prefixo = TabelaDeCategorias()[size_t(categoria)].nome.toUtf8() + '-';
    for (char &c : prefixo)
        c = DobrarParaPesquisa(c);
    return prefixo;
}

Bloco NovoBloco(int categoria, qsizetype primeira)
{
    Bloco bloco;
    bloco.categoria = categoria;
    bloco.primeira = primeira;
    bloco.prefixoDobrado = PrefixoDobrado(categoria);
    return bloco;
}

} // namespace

const std::array<Categoria, NumeroDeCategorias> &TabelaDeCategorias()
{
    // Blocks store only a position in this table, so its order decides which name their entries
    // are given.
    static const std::array<Categoria, NumeroDeCategorias> tabela{{
        {QStringLiteral("Bios"), QStringLiteral("1lmLXLCTbudNEw8GDv-jFpDDqdfG_izgr")},
        {QStringLiteral("BoardViews"), QStringLiteral("1GeVHzPt7b5E5moMow7JM7dD3rTYuTnvT")},
        {QStringLiteral("Esquemas"), QStringLiteral("1sevFzcUcr7mwNoN4EKL83e4VfN85kj9v")},
        {QStringLiteral("Compactados"), QStringLiteral("1p7jCToryWeiB3GRF93c2aTRMHLr0mEm9")},
    }};
    return tabela;
}

const Bloco &ListaDeArquivos::BlocoDe(qsizetype indice) const
{
    // The first block that starts after the index follows the one wanted. With blocks starting at
    // 0, 10, 10 and 25, index 10 lands in the third: the second is empty and is passed over. The
    // index must lie in 0 to size() - 1, as nothing here checks it.
    const auto depois =
        std::upper_bound(m_blocos.begin(), m_blocos.end(), indice, [](qsizetype i, const Bloco &bloco) { return i < bloco.primeira; });
    return *std::prev(depois);
}

QString ListaDeArquivos::at(qsizetype indice) const
{
    const Bloco &bloco = BlocoDe(indice);
    return TabelaDeCategorias()[size_t(bloco.categoria)].nome % u'-' % Texto(bloco.Linha(indice - bloco.primeira));
}

QString ListaDeArquivos::Chave(qsizetype indice) const
{
    const Bloco &bloco = BlocoDe(indice);
    const QByteArray linha = bloco.Linha(indice - bloco.primeira);
    const qsizetype separador = linha.indexOf(';');
    // A line without ";" gives an empty string, not even the prefix, whereas one that begins with
    // ";" gives the prefix alone, such as "Bios-".
    if (separador < 0)
        return {};
    return TabelaDeCategorias()[size_t(bloco.categoria)].nome % u'-' % Texto(linha.first(separador));
}

std::optional<qsizetype> ListaDeArquivos::PrimeiraComChave(QStringView chave) const
{
    const QByteArray procurada = chave.toUtf8();
    for (const Bloco &bloco : m_blocos) {
        const QByteArray prefixo = TabelaDeCategorias()[size_t(bloco.categoria)].nome.toUtf8() + '-';
        // Comparing the prefix once per block rules out whole categories before any line is looked
        // at.
        if (procurada.size() < prefixo.size() || !IguaisSemCaixaAZ(QByteArrayView(procurada).first(prefixo.size()), prefixo))
            continue;
        const QByteArrayView resto = QByteArrayView(procurada).sliced(prefixo.size());
        for (qsizetype e = 0; e < bloco.Contagem(); ++e) {
            // Folded already: equal to the folded selection means equal but for A-Z.
            const QByteArrayView chaveDobrada = bloco.ChaveDobrada(e);
            // Without a ";" the folded key is the whole line, which could equal the selection, so
            // such lines are ruled out first.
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
    Bloco bloco = NovoBloco(categoria, m_contagem);
    // The body becomes the block's text; nothing else keeps it.
    LerCorpo(bloco, std::move(corpo), utf8);
    // Contagem() is one less than the number of offsets, so it is right only after this call has
    // added the closing one.
    FecharBloco(bloco);
    const qsizetype linhas = bloco.Contagem();
    // The list changes only from here on: a body that fails to decode or read has thrown before
    // this, leaving count and blocks as they were.
    m_contagem += linhas;
    m_blocos.push_back(std::move(bloco));
    return linhas;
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
    // Both parts are views into the caller's text, which must outlive them. Later ";" stay in the
    // identifier: "a;b;c" gives "a" and "b;c".
    return PartesDaEntrada{entrada.first(separador), entrada.sliced(separador + 1)};
}
