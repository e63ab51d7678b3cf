#include "catalogue/LeituraDaLista.h"

#include "catalogue/CaixaAZ.h"
#include "platform/Erro.h"
#include "platform/text/Codificacao.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using Bloco = ListaDeArquivos::Bloco;

// Any single-byte charset is at most three times as long in UTF-8, and
// UTF-16 at most one and a half: every offset fits beside the flags.
static_assert(3 * LimiteDaListaDeArquivos <= qsizetype(Bloco::MascaraDaPosicao));

namespace {

constexpr qsizetype Largura = 64; // bytes read at once, in four vectors of 16

// Bit i stands for the byte i of the 64 read.
struct Mascaras
{
    quint64 quebras = 0; // CR or LF
    quint64 pontoEVirgula = 0;
    quint64 capitais = 0; // A-Z
    quint64 naoAscii = 0;
};

#ifdef __SSE2__
void AcrescentarMascaras(Mascaras &m, const char *p, int quarto)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const auto bits = [](__m128i marcados) { return quint64(unsigned(_mm_movemask_epi8(marcados))); };
    const auto iguais = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    // A-Z moved to the bottom of the signed bytes, where one comparison finds them.
    const __m128i deslocado = _mm_add_epi8(v, _mm_set1_epi8(char(0x80 - 'A')));
    const int desvio = 16 * quarto;
    m.quebras |= bits(_mm_or_si128(iguais('\r'), iguais('\n'))) << desvio;
    m.pontoEVirgula |= bits(iguais(';')) << desvio;
    m.capitais |= bits(_mm_cmplt_epi8(deslocado, _mm_set1_epi8(char(0x80 + 26)))) << desvio;
    m.naoAscii |= bits(v) << desvio;
}

// Makes the capitals among the 16 bytes small where `chave` marks them:
// A-Z differ from a-z in bit 5 alone. Mostly all 16 lie in a key, and the
// comparison's own result is the mask.
void Dobrar16(char *p, unsigned chave)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i capitais = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(char(0x80 - 'A'))), _mm_set1_epi8(char(0x80 + 26)));
    if (chave != 0xffff) {
        const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(0x80), 1, 2, 4, 8, 16, 32, 64, char(0x80));
        const __m128i espalhados =
            _mm_set_epi64x(qint64(0x0101010101010101ull * (chave >> 8)), qint64(0x0101010101010101ull * (chave & 0xff)));
        capitais = _mm_and_si128(capitais, _mm_cmpeq_epi8(_mm_and_si128(espalhados, bits), bits));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_or_si128(v, _mm_and_si128(capitais, _mm_set1_epi8(0x20))));
}
#else
void AcrescentarMascaras(Mascaras &m, const char *p, int quarto)
{
    for (int i = 0; i < 16; ++i) {
        const char c = p[i];
        const int bit = 16 * quarto + i;
        m.quebras |= quint64(c == '\r' || c == '\n') << bit;
        m.pontoEVirgula |= quint64(c == ';') << bit;
        m.capitais |= quint64(MinusculaAZ(c) != c) << bit;
        m.naoAscii |= quint64(uchar(c) >= 0x80) << bit;
    }
}

void Dobrar16(char *p, unsigned chave)
{
    for (int i = 0; i < 16; ++i) {
        if (chave >> i & 1)
            p[i] = MinusculaAZ(p[i]);
    }
}
#endif

Mascaras MascarasDe(const char *p)
{
    Mascaras m;
    for (int quarto = 0; quarto < 4; ++quarto)
        AcrescentarMascaras(m, p + 16 * quarto, quarto);
    return m;
}

// Folds the capitals `dobrar` marks, which lie where `chave` does.
void Dobrar(char *p, quint64 dobrar, quint64 chave)
{
    for (int quarto = 0; quarto < 4; ++quarto) {
        if (dobrar >> (16 * quarto) & 0xffff)
            Dobrar16(p + 16 * quarto, unsigned(chave >> (16 * quarto) & 0xffff));
    }
}

// The bits below `n` (up to 64).
quint64 Abaixo(unsigned n)
{
    return n >= 64 ? ~quint64(0) : (quint64(1) << n) - 1;
}

// The bits from `de` up to, not including, `ate`.
quint64 Faixa(unsigned de, unsigned ate)
{
    return Abaixo(ate) & ~Abaixo(de);
}

bool Continuacao(uchar c, uchar menor = 0x80, uchar maior = 0xBF)
{
    return c >= menor && c <= maior;
}

// The length of the well-formed UTF-8 sequence that begins with the byte at
// `p` (not ASCII), of the `resta` bytes left; 0 when there is none.
qsizetype Sequencia(const uchar *p, qsizetype resta)
{
    const uchar c = p[0];
    const qsizetype n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || resta < n)
        return 0;
    // The second byte's range shuts out overlong forms, surrogates and what lies past U+10FFFF.
    const uchar menor = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    const uchar maior = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    if (!Continuacao(p[1], menor, maior))
        return 0;
    for (qsizetype i = 2; i < n; ++i) {
        if (!Continuacao(p[i]))
            return 0;
    }
    return n;
}

// Checks the sequence that begins at `de`; returns where it ends.
qsizetype VerificarSequencia(const char *dados, qsizetype de, qsizetype tamanho)
{
    const qsizetype n = Sequencia(reinterpret_cast<const uchar *>(dados) + de, tamanho - de);
    if (n == 0)
        throw ErroPlataforma(QString::fromUtf16(MensagemSemMapeamento));
    return de + n;
}

void Registrar(Bloco &bloco, qsizetype inicio, qsizetype fimDaChave, bool temSeparador, unsigned quebra)
{
    const bool listavel = temSeparador && !TemExtensaoTxt(QByteArrayView(bloco.texto.constData() + inicio, fimDaChave - inicio));
    bloco.inicio.push_back(quint32(inicio) | (listavel ? Bloco::BitListavel : 0));
    bloco.fimDaChave.push_back(quint32(fimDaChave) | (quebra << Bloco::BitsDaQuebra));
}

// The body's lines, read 64 bytes at a time: the breaks and the ";" of each
// stretch are its events, taken in order; between them the key's bytes are
// known and its capitals folded at once.
class LeituraDoCorpo final
{
public:
    LeituraDoCorpo(Bloco &bloco, bool verificarUtf8) : m_bloco(bloco), m_verificar(verificarUtf8)
    {
        m_inicio = bloco.texto.startsWith("\xEF\xBB\xBF") && verificarUtf8 ? 3 : 0;
    }

    void Ler()
    {
        char *dados = m_bloco.texto.data();
        const qsizetype tamanho = m_bloco.texto.size();
        m_bloco.capitais.assign(size_t((tamanho + Largura - 1) / Largura * (Largura / 8)), 0);
        qsizetype p = 0;
        for (; p + Largura <= tamanho; p += Largura)
            Trecho(dados + p, p, MascarasDe(dados + p), tamanho);
        if (p < tamanho) {
            // The last bytes, padded with NULs that are neither events nor capitals.
            char resto[Largura] = {};
            std::memcpy(resto, dados + p, size_t(tamanho - p));
            Trecho(resto, p, MascarasDe(resto), tamanho);
            std::memcpy(dados + p, resto, size_t(tamanho - p));
        }
        if (m_inicio < tamanho)
            Registrar(m_bloco, m_inicio, m_fimDaChave >= 0 ? m_fimDaChave : tamanho, m_fimDaChave >= 0, 0);
    }

private:
    // `trecho` holds the bytes of the body from `posicao` (or a copy of them).
    void Trecho(char *trecho, qsizetype posicao, const Mascaras &m, qsizetype tamanho)
    {
        // Each byte past ASCII that no sequence checked so far holds begins one.
        if (m_verificar) {
            for (quint64 resta = m.naoAscii & ~Abaixo(unsigned(std::clamp<qsizetype>(m_verificadoAte - posicao, 0, Largura)));
                 resta != 0;) {
                m_verificadoAte = VerificarSequencia(m_bloco.texto.constData(), posicao + std::countr_zero(resta), tamanho);
                resta &= ~Abaixo(unsigned(std::clamp<qsizetype>(m_verificadoAte - posicao, 0, Largura)));
            }
        }
        quint64 chave = 0;
        unsigned desde = 0;
        for (quint64 eventos = m.quebras | m.pontoEVirgula; eventos != 0; eventos &= eventos - 1) {
            const auto bit = unsigned(std::countr_zero(eventos));
            if (m_fimDaChave < 0)
                chave |= Faixa(desde, bit);
            desde = bit + 1;
            if (m.pontoEVirgula >> bit & 1) {
                if (m_fimDaChave < 0)
                    m_fimDaChave = posicao + bit;
            } else {
                Quebra(posicao + bit, trecho[bit]);
            }
        }
        if (m_fimDaChave < 0)
            chave |= Faixa(desde, Largura);
        const quint64 dobrar = m.capitais & chave;
        if (dobrar != 0) {
            Dobrar(trecho, dobrar, chave);
            // `posicao` is a multiple of 64: its marks are eight whole bytes, bit i of byte i / 8 first.
            const quint64 marcas = qToLittleEndian(dobrar);
            std::memcpy(m_bloco.capitais.data() + posicao / 8, &marcas, sizeof marcas);
        }
    }

    // A CR or LF at `posicao`: the LF of a CR LF, or the end of a line.
    void Quebra(qsizetype posicao, char c)
    {
        if (c == '\n' && m_crAntes == posicao - 1) {
            m_bloco.fimDaChave.back() += 1u << Bloco::BitsDaQuebra;
        } else {
            Registrar(m_bloco, m_inicio, m_fimDaChave >= 0 ? m_fimDaChave : posicao, m_fimDaChave >= 0, 1);
            m_crAntes = c == '\r' ? posicao : -2;
            m_fimDaChave = -1;
        }
        m_inicio = posicao + 1;
    }

    Bloco &m_bloco;
    const bool m_verificar;
    qsizetype m_inicio = 0;        // where the current line starts
    qsizetype m_fimDaChave = -1;   // its first ";", or -1 while none was met
    qsizetype m_crAntes = -2;      // the CR that ended the last line, whose LF would belong to it
    qsizetype m_verificadoAte = 0; // the UTF-8 checked so far
};

// Fewer than 65536 pairs are counted, so that no count runs over.
constexpr qsizetype ParesDaAmostra = 65535;

} // namespace

void AcrescentarLinha(Bloco &bloco, QByteArrayView linha)
{
    const qsizetype inicio = bloco.texto.size();
    bloco.texto += linha;
    bloco.capitais.resize(size_t((bloco.texto.size() + 7) / 8));
    const qsizetype separador = linha.indexOf(';');
    const qsizetype fimDaChave = inicio + (separador >= 0 ? separador : linha.size());
    char *dados = bloco.texto.data();
    for (qsizetype i = inicio; i < fimDaChave; ++i) {
        const char dobrado = MinusculaAZ(dados[i]);
        if (dobrado != dados[i]) {
            dados[i] = dobrado;
            bloco.capitais[size_t(i / 8)] |= quint8(1u << (i % 8));
        }
    }
    Registrar(bloco, inicio, fimDaChave, separador >= 0, 0);
}

void LerCorpo(Bloco &bloco, QByteArray corpo, bool verificarUtf8)
{
    bloco.texto = std::move(corpo);
    LeituraDoCorpo(bloco, verificarUtf8).Ler();
}

void FecharBloco(Bloco &bloco)
{
    bloco.inicio.push_back(quint32(bloco.texto.size()));
    bloco.inicio.shrink_to_fit();
    bloco.fimDaChave.shrink_to_fit();
    // Keys spread over the whole block: with keys about half of their line,
    // every so many lines that the sample runs to the block's end.
    bloco.pares.assign(size_t(65536), 0);
    const qsizetype passo = std::max<qsizetype>(1, bloco.texto.size() / (2 * ParesDaAmostra));
    qsizetype contados = 0;
    for (qsizetype e = 0; e < bloco.Contagem() && contados < ParesDaAmostra; e += passo) {
        const QByteArrayView chave = bloco.ChaveDobrada(e);
        for (qsizetype i = 0; i + 1 < chave.size() && contados < ParesDaAmostra; ++i, ++contados)
            ++bloco.pares[size_t(uchar(chave[i])) * 256 + uchar(chave[i + 1])];
    }
}
