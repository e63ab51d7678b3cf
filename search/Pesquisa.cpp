#include "search/Pesquisa.h"

#include "catalogue/Bloco.h"
#include "catalogue/CaixaAZ.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef TAVOLUNE_AVX2
#include <immintrin.h>
#endif

namespace {

// Where `agulha` first occurs in [de, ate), or `ate`. Many places are tried
// at once by their first and last byte, and only the places where both
// agree are compared in full: the folded text is scanned near the speed of
// reading memory. The needle is never empty.
const char *ProcurarUmAUm(QByteArrayView agulha, const char *de, const char *ate)
{
    const qsizetype n = agulha.size();
    for (const char *p = de; ate - p >= n; ++p) {
        if (*p == agulha.front() && std::memcmp(p + 1, agulha.data() + 1, size_t(n - 1)) == 0)
            return p;
    }
    return ate;
}

#ifdef __SSE2__
const char *ProcurarSse2(QByteArrayView agulha, const char *de, const char *ate)
{
    const qsizetype n = agulha.size();
    const char *p = de;
    const __m128i primeiro = _mm_set1_epi8(agulha.front());
    const __m128i ultimo = _mm_set1_epi8(agulha.back());
    for (; ate - p >= n + 15; p += 16) {
        const __m128i inicios = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i fins = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 1));
        auto candidatos = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(inicios, primeiro), _mm_cmpeq_epi8(fins, ultimo))));
        for (; candidatos != 0; candidatos &= candidatos - 1) {
            const char *lugar = p + std::countr_zero(candidatos);
            if (n <= 2 || std::memcmp(lugar + 1, agulha.data() + 1, size_t(n - 2)) == 0)
                return lugar;
        }
    }
    return ProcurarUmAUm(agulha, p, ate);
}
#endif

#ifdef TAVOLUNE_AVX2
// The same 32 places at a time, for processors that have AVX2. Few vectors
// are live, so none is ever spilled to a stack that may not be aligned for it.
__attribute__((target("avx2"))) const char *ProcurarAvx2(QByteArrayView agulha, const char *de, const char *ate)
{
    const qsizetype n = agulha.size();
    const char *p = de;
    const __m256i primeiro = _mm256_set1_epi8(agulha.front());
    const __m256i ultimo = _mm256_set1_epi8(agulha.back());
    for (; ate - p >= n + 31; p += 32) {
        const __m256i inicios = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i fins = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + n - 1));
        auto candidatos =
            unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(inicios, primeiro), _mm256_cmpeq_epi8(fins, ultimo))));
        for (; candidatos != 0; candidatos &= candidatos - 1) {
            const char *lugar = p + std::countr_zero(candidatos);
            if (n <= 2 || std::memcmp(lugar + 1, agulha.data() + 1, size_t(n - 2)) == 0)
                return lugar;
        }
    }
    return ProcurarSse2(agulha, p, ate);
}
#endif

// One query word as it meets the keys of one block, whose lines leave out
// the category prefix they all share.
class PalavraNoBloco final
{
public:
    PalavraNoBloco(QByteArrayView palavra, const Bloco &bloco, FuncaoDeProcura procurar)
        : m_palavra(palavra),
          m_procurar(procurar),
          m_noPrefixo(QByteArrayView(bloco.prefixoDobrado).contains(palavra)),
          m_frequencia(Frequencia(palavra, bloco.pares))
    {
        // A word that begins inside the prefix goes on at the start of the key.
        const QByteArrayView prefixo = bloco.prefixoDobrado;
        for (qsizetype s = 1; s < palavra.size() && s <= prefixo.size(); ++s) {
            if (prefixo.endsWith(palavra.first(s)))
                m_continuacoes.push_back(palavra.sliced(s));
        }
    }

    bool NoPrefixo() const { return m_noPrefixo; }
    bool TemContinuacoes() const { return !m_continuacoes.empty(); }
    qsizetype Tamanho() const { return m_palavra.size(); }
    // How often the word's rarest pair of bytes (or its one byte) is met in
    // the block's sample: a bound on how often the word itself is.
    quint32 Frequencia() const { return m_frequencia; }
    const char *ProcurarEm(const char *de, const char *ate) const { return m_procurar(m_palavra, de, ate); }

    bool ChaveContem(QByteArrayView chave) const
    {
        return m_noPrefixo || ProcurarEm(chave.begin(), chave.end()) != chave.end()
            || std::any_of(m_continuacoes.begin(), m_continuacoes.end(), [&](QByteArrayView resto) { return chave.startsWith(resto); });
    }

private:
    static quint32 Frequencia(QByteArrayView palavra, const std::vector<quint16> &pares)
    {
        // The counts of the pairs that begin with the byte at `i`.
        const auto comeco = [&](qsizetype i) { return pares.begin() + std::ptrdiff_t(uchar(palavra[i])) * 256; };
        if (palavra.size() == 1)
            return std::accumulate(comeco(0), comeco(0) + 256, quint32(0));
        quint32 menor = UINT32_MAX;
        for (qsizetype i = 0; i + 1 < palavra.size(); ++i)
            menor = std::min<quint32>(menor, comeco(i)[uchar(palavra[i + 1])]);
        return menor;
    }

    QByteArrayView m_palavra;
    FuncaoDeProcura m_procurar;
    bool m_noPrefixo;
    quint32 m_frequencia;
    std::vector<QByteArrayView> m_continuacoes;
};

// The first entry from `e` on whose line runs past `posicao`: the hits come
// in order, so the cursor only moves forward, in strides that double.
qsizetype Avancar(const Bloco &bloco, qsizetype e, qsizetype posicao)
{
    const qsizetype contagem = bloco.Contagem();
    qsizetype passo = 1;
    while (e + passo < contagem && bloco.InicioDaLinha(e + passo) <= posicao) {
        e += passo;
        passo *= 2;
    }
    // Now the entry lies in [e, e + passo): halve the stride back down.
    for (passo /= 2; passo > 0; passo /= 2) {
        if (e + passo < contagem && bloco.InicioDaLinha(e + passo) <= posicao)
            e += passo;
    }
    return e;
}

// The block's listable entries whose key holds every word, in order: the
// rarest word is scanned for through the block's text, each hit mapped to
// its line and kept when it lies inside the key; the others are looked for
// in that key only, and the scan goes on at the next line.
void PesquisarNoBloco(const Bloco &bloco, std::vector<PalavraNoBloco> &palavras, Resultados &resultados)
{
    // A word that can begin in the prefix would be missed by the scan: one
    // that cannot is scanned for, the rarest of them.
    const auto varrivel = [](const PalavraNoBloco &p) { return !p.NoPrefixo() && !p.TemContinuacoes(); };
    const auto principal = std::min_element(palavras.begin(), palavras.end(), [&](const PalavraNoBloco &a, const PalavraNoBloco &b) {
        if (varrivel(a) != varrivel(b))
            return varrivel(a);
        return a.Frequencia() != b.Frequencia() ? a.Frequencia() < b.Frequencia() : a.Tamanho() > b.Tamanho();
    });
    const auto todas = [&](qsizetype e) {
        const QByteArrayView chave = bloco.ChaveDobrada(e);
        return std::all_of(palavras.begin(), palavras.end(),
                           [&](const PalavraNoBloco &p) { return &p == &*principal || p.ChaveContem(chave); });
    };
    if (principal == palavras.end() || !varrivel(*principal)) {
        for (qsizetype e = 0; e < bloco.Contagem(); ++e) {
            if (bloco.Listavel(e) && (principal == palavras.end() || principal->ChaveContem(bloco.ChaveDobrada(e))) && todas(e))
                resultados.push_back(quint32(bloco.primeira + e));
        }
        return;
    }
    const char *base = bloco.texto.constData();
    const char *fim = base + bloco.texto.size();
    qsizetype e = 0;
    for (const char *de = base; (de = principal->ProcurarEm(de, fim)) != fim;) {
        const qsizetype posicao = de - base;
        e = Avancar(bloco, e, posicao);
        // A hit past the key (in the identifier, or running into the next
        // line: no word spans two entries) leaves nothing more in this line;
        // one before the first line starts in the body's byte-order mark.
        if (bloco.Listavel(e) && posicao >= bloco.InicioDaLinha(e) && posicao + principal->Tamanho() <= bloco.FimDaChave(e) && todas(e))
            resultados.push_back(quint32(bloco.primeira + e));
        de = base + bloco.InicioDaLinha(++e);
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

std::vector<FuncaoDeProcura> ProcurasDoProcessador()
{
    std::vector<FuncaoDeProcura> procuras;
#ifdef TAVOLUNE_AVX2
    // SSE2 is in every 64-bit x86 processor; AVX2 only in some, so it is asked for.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        procuras.push_back(ProcurarAvx2);
#endif
#ifdef __SSE2__
    procuras.push_back(ProcurarSse2);
#else
    procuras.push_back(ProcurarUmAUm);
#endif
    return procuras;
}

Resultados Pesquisar(const ListaDeArquivos &catalogo, const Consulta &consulta)
{
    // Chosen once, when the program first searches.
    static const FuncaoDeProcura procurar = ProcurasDoProcessador().front();
    return Pesquisar(catalogo, consulta, procurar);
}

Resultados Pesquisar(const ListaDeArquivos &catalogo, const Consulta &consulta, FuncaoDeProcura procurar)
{
    Resultados resultados;
    for (const Bloco &bloco : catalogo.Blocos()) {
        std::vector<PalavraNoBloco> palavras;
        for (const QByteArray &palavra : consulta.Palavras())
            palavras.emplace_back(palavra, bloco, procurar);
        PesquisarNoBloco(bloco, palavras, resultados);
    }
    return resultados;
}
