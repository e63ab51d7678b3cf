#include "Pesquisa.h"

#include "CaixaAZ.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Where `agulha` first occurs in [de, ate), or `ate`. Sixteen places are
// tried at once by their first and last byte, and only the places where both
// agree are compared in full: the folded text is scanned near the speed of
// reading memory. The needle is never empty.
const char *Procurar(QByteArrayView agulha, const char *de, const char *ate)
{
    const qsizetype n = agulha.size();
    if (ate - de < n)
        return ate;
    const char *const ultimoInicio = ate - n;
    const char *p = de;
#ifdef __SSE2__
    const __m128i primeiro = _mm_set1_epi8(agulha.front());
    const __m128i ultimo = _mm_set1_epi8(agulha.back());
    for (; ultimoInicio - p >= 15; p += 16) {
        const __m128i inicios = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i fins = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 1));
        auto candidatos = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(inicios, primeiro), _mm_cmpeq_epi8(fins, ultimo))));
        for (; candidatos != 0; candidatos &= candidatos - 1) {
            const char *lugar = p + std::countr_zero(candidatos);
            if (std::memcmp(lugar + 1, agulha.data() + 1, size_t(n - 1)) == 0)
                return lugar;
        }
    }
#endif
    for (; p <= ultimoInicio; ++p) {
        if (*p == agulha.front() && std::memcmp(p + 1, agulha.data() + 1, size_t(n - 1)) == 0)
            return p;
    }
    return ate;
}

using Bloco = ListaDeArquivos::Bloco;

// One query word as it meets the keys of one block, whose lines leave out
// the category prefix they all share.
class PalavraNoBloco final
{
public:
    PalavraNoBloco(QByteArrayView palavra, const Bloco &bloco)
        : m_palavra(palavra), m_noPrefixo(QByteArrayView(bloco.prefixoDobrado).contains(palavra))
    {
        // A word that begins inside the prefix goes on at the start of the key.
        const QByteArrayView prefixo = bloco.prefixoDobrado;
        for (qsizetype s = 1; s < palavra.size() && s <= prefixo.size(); ++s) {
            if (prefixo.endsWith(palavra.first(s)))
                m_continuacoes.push_back(palavra.sliced(s));
        }
    }

    bool NoPrefixo() const { return m_noPrefixo; }
    qsizetype Tamanho() const { return m_palavra.size(); }
    const char *Procurar(const char *de, const char *ate) const { return ::Procurar(m_palavra, de, ate); }

    bool ContinuaNoInicio(QByteArrayView chave) const
    {
        return std::any_of(m_continuacoes.begin(), m_continuacoes.end(), [&](QByteArrayView resto) { return chave.startsWith(resto); });
    }
    bool TemContinuacoes() const { return !m_continuacoes.empty(); }

    bool ChaveContem(QByteArrayView chave) const
    {
        return m_noPrefixo || Procurar(chave.begin(), chave.end()) != chave.end() || ContinuaNoInicio(chave);
    }

private:
    QByteArrayView m_palavra;
    bool m_noPrefixo;
    std::vector<QByteArrayView> m_continuacoes;
};

// The listable entries of the block (ascending) whose key holds the word:
// one scan over the block's text, each hit mapped to its line by the offsets,
// kept when it lies inside the line's key, and the scan resumed at the next line.
void EntradasComPalavra(const Bloco &bloco, const PalavraNoBloco &palavra, std::vector<quint32> &saida)
{
    saida.clear();
    const qsizetype contagem = bloco.Contagem();
    if (palavra.NoPrefixo() || palavra.TemContinuacoes()) {
        for (qsizetype e = 0; e < contagem; ++e) {
            if (bloco.Listavel(e) && (palavra.NoPrefixo() || palavra.ContinuaNoInicio(bloco.ChaveDobrada(e))))
                saida.push_back(quint32(e));
        }
        if (palavra.NoPrefixo())
            return;
    }
    const qsizetype continuacoes = qsizetype(saida.size());
    const char *base = bloco.texto.constData();
    const char *fim = base + bloco.texto.size();
    const auto inicios = bloco.inicio.begin();
    const auto posicaoAntes = [](qsizetype posicao, quint32 inicio) { return posicao < qsizetype(inicio & ~Bloco::BitListavel); };
    qsizetype cursor = 0;
    for (const char *de = base;;) {
        const char *achado = palavra.Procurar(de, fim);
        if (achado == fim)
            break;
        const qsizetype posicao = achado - base;
        const qsizetype e = std::upper_bound(inicios + cursor, bloco.inicio.end(), posicao, posicaoAntes) - inicios - 1;
        // A hit past the key (in the identifier, or running into the next
        // line: no word spans two entries) leaves nothing more in this line.
        if (bloco.Listavel(e) && posicao + palavra.Tamanho() <= bloco.InicioDaLinha(e) + bloco.ChaveDobrada(e).size())
            saida.push_back(quint32(e));
        cursor = e + 1;
        de = base + bloco.InicioDaLinha(e + 1);
    }
    if (continuacoes > 0) {
        std::inplace_merge(saida.begin(), saida.begin() + continuacoes, saida.end());
        saida.erase(std::unique(saida.begin(), saida.end()), saida.end());
    }
}

} // namespace

QString NormalizarTexto(QStringView texto)
{
    QString dobrada(texto.size(), Qt::Uninitialized);
    const char16_t *entrada = texto.utf16();
    auto *saida = reinterpret_cast<char16_t *>(dobrada.data());
    for (qsizetype i = 0; i < texto.size(); ++i)
        saida[i] = DobrarParaPesquisa(entrada[i]);
    return dobrada;
}

QStringView AparaTexto(QStringView texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= 0x20)
        --fim;
    return texto.sliced(inicio, fim - inicio);
}

QList<QStringView> CortarPalavras(QStringView texto)
{
    QList<QStringView> palavras;
    for (QStringView palavra : texto.tokenize(u' ', Qt::SkipEmptyParts))
        palavras.append(palavra);
    return palavras;
}

Consulta::Consulta(QStringView textoDaConsulta)
{
    const QStringView aparada = AparaTexto(textoDaConsulta);
    m_vazia = aparada.isEmpty();
    const QString dobrada = NormalizarTexto(aparada);
    for (QStringView palavra : CortarPalavras(dobrada))
        m_palavras.push_back(palavra.toUtf8());
}

Resultados Pesquisar(const ListaDeArquivos &catalogo, const Consulta &consulta)
{
    Resultados resultados;
    const std::vector<QByteArray> &palavras = consulta.Palavras();
    // The longest word is scanned for through the keys; the others are only
    // looked for in the entries that hold it.
    const auto principal =
        std::max_element(palavras.begin(), palavras.end(), [](const QByteArray &a, const QByteArray &b) { return a.size() < b.size(); });
    std::vector<quint32> candidatas;
    for (const Bloco &bloco : catalogo.Blocos()) {
        if (palavras.empty()) {
            for (qsizetype e = 0; e < bloco.Contagem(); ++e) {
                if (bloco.Listavel(e))
                    resultados.push_back(quint32(bloco.primeira + e));
            }
            continue;
        }
        std::vector<PalavraNoBloco> outras;
        for (auto p = palavras.begin(); p != palavras.end(); ++p) {
            if (p != principal)
                outras.emplace_back(*p, bloco);
        }
        EntradasComPalavra(bloco, PalavraNoBloco(*principal, bloco), candidatas);
        for (quint32 e : candidatas) {
            const QByteArrayView chave = bloco.ChaveDobrada(e);
            if (std::all_of(outras.begin(), outras.end(), [&](const PalavraNoBloco &p) { return p.ChaveContem(chave); }))
                resultados.push_back(quint32(bloco.primeira + e));
        }
    }
    return resultados;
}
