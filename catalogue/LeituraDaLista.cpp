#include "catalogue/LeituraDaLista.h"

#include "catalogue/CaixaAZ.h"
#include "platform/Erro.h"
#include "platform/text/Codificacao.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype Largura = 64; // bytes read at once, in four vectors of 16

// Bit i stands for the byte i of the 64 read.
struct Mascaras
{
    quint64 cr = 0;
    quint64 lf = 0;
    quint64 pontoEVirgula = 0;
    quint64 capitais = 0; // A-Z
    quint64 naoAscii = 0;
    quint64 chave = 0;  // the bytes of keys, and the event that ends each
    quint64 dobrar = 0; // the capitals among them, now folded
};

// Where the keys lie among the 64 bytes, `emChave` when the first byte
// continues a key. A key runs from a line's start to the first event (";" or
// break) after it: adding its first byte to the run of bytes that are no
// event carries it up to that event, and the run and the event flip.
void AcharChaves(Mascaras &m, bool emChave)
{
    const quint64 quebras = m.cr | m.lf;
    const quint64 livres = ~(quebras | m.pontoEVirgula);
    const quint64 inicios = quebras << 1 | quint64(emChave);
    m.chave = (livres + inicios) ^ livres;
    m.dobrar = m.capitais & m.chave;
}

// The OR that makes small the A-Z among eight bytes, for each choice of
// them (bit i: byte i): A-Z differ from a-z in bit 5 alone.
constexpr std::array<quint64, 256> Dobras = [] {
    std::array<quint64, 256> dobras{};
    for (unsigned escolhidos = 0; escolhidos < 256; ++escolhidos) {
        for (unsigned i = 0; i < 8; ++i)
            dobras[escolhidos] |= quint64(escolhidos >> i & 1) << (8 * i + 5);
    }
    return dobras;
}();

// The masks of the 64 bytes at `p`, whose keys' capitals it folds.
#ifdef __SSE2__
Mascaras LerTrecho(char *p, bool emChave)
{
    Mascaras m;
    __m128i v[4];
    for (int quarto = 0; quarto < 4; ++quarto) {
        v[quarto] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * quarto));
        const auto bits = [](__m128i marcados) { return quint64(unsigned(_mm_movemask_epi8(marcados))); };
        const auto iguais = [&](char c) { return _mm_cmpeq_epi8(v[quarto], _mm_set1_epi8(c)); };
        // A-Z moved to the bottom of the signed bytes, where one comparison finds them.
        const __m128i deslocado = _mm_add_epi8(v[quarto], _mm_set1_epi8(char(0x80 - 'A')));
        const int desvio = 16 * quarto;
        m.cr |= bits(iguais('\r')) << desvio;
        m.lf |= bits(iguais('\n')) << desvio;
        m.pontoEVirgula |= bits(iguais(';')) << desvio;
        m.capitais |= bits(_mm_cmplt_epi8(deslocado, _mm_set1_epi8(char(0x80 + 26)))) << desvio;
        m.naoAscii |= bits(v[quarto]) << desvio;
    }
    AcharChaves(m, emChave);
    if (m.dobrar != 0) {
        for (int quarto = 0; quarto < 4; ++quarto) {
            const unsigned bits = unsigned(m.dobrar >> (16 * quarto));
            const __m128i dobra = _mm_set_epi64x(qint64(Dobras[bits >> 8 & 0xff]), qint64(Dobras[bits & 0xff]));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 16 * quarto), _mm_or_si128(v[quarto], dobra));
        }
    }
    return m;
}
#else
Mascaras LerTrecho(char *p, bool emChave)
{
    Mascaras m;
    for (int i = 0; i < 64; ++i) {
        const char c = p[i];
        m.cr |= quint64(c == '\r') << i;
        m.lf |= quint64(c == '\n') << i;
        m.pontoEVirgula |= quint64(c == ';') << i;
        m.capitais |= quint64(MinusculaAZ(c) != c) << i;
        m.naoAscii |= quint64(uchar(c) >= 0x80) << i;
    }
    AcharChaves(m, emChave);
    for (int oitavo = 0; oitavo < 8; ++oitavo) {
        quint64 oito;
        std::memcpy(&oito, p + 8 * oitavo, sizeof oito);
        oito |= qToLittleEndian(Dobras[m.dobrar >> (8 * oitavo) & 0xff]);
        std::memcpy(p + 8 * oitavo, &oito, sizeof oito);
    }
    return m;
}
#endif

// The bits below `n` (up to 64).
quint64 Abaixo(unsigned n)
{
    return n >= 64 ? ~quint64(0) : (quint64(1) << n) - 1;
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

inline void Registrar(Bloco &bloco, qsizetype inicio, qsizetype fimDaChave, bool temSeparador, unsigned quebra)
{
    const bool listavel = temSeparador && !TemExtensaoTxt(QByteArrayView(bloco.texto.constData() + inicio, fimDaChave - inicio));
    bloco.inicio.push_back(quint32(inicio) | (listavel ? Bloco::BitListavel : 0));
    bloco.fimDaChave.push_back(quint32(fimDaChave) | (quebra << Bloco::BitsDaQuebra));
}

// The body's lines, read 64 bytes at a time. Each stretch's keys are found
// from its masks at once: a key runs from a line's start to the first event
// (";" or break) after it. Then one step per line records it.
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
        Reservar(tamanho);
        // The last bytes are read padded with NULs, which are neither events nor capitals.
        char resto[Largura] = {};
        for (qsizetype p = 0; p < tamanho; p += Largura) {
            const qsizetype lidos = std::min(Largura, tamanho - p);
            char *trecho = lidos == Largura ? dados + p : static_cast<char *>(std::memcpy(resto, dados + p, size_t(lidos)));
            Trecho(p, LerTrecho(trecho, m_fimDaChave < 0), tamanho);
            if (trecho == resto)
                std::memcpy(dados + p, resto, size_t(lidos));
        }
        if (m_inicio < tamanho)
            Registrar(m_bloco, m_inicio, m_fimDaChave >= 0 ? m_fimDaChave : tamanho, m_fimDaChave >= 0, 0);
    }

private:
    // Room for the lines the start of the body promises, and a little more,
    // so that the offsets are mostly written once, into pages touched once.
    void Reservar(qsizetype tamanho)
    {
        const qsizetype amostra = std::min<qsizetype>(tamanho, 64 * 1024);
        const char *dados = m_bloco.texto.constData();
        // A CR LF counts once; a body of bare CRs has no LF.
        const qsizetype quebras = std::max(std::count(dados, dados + amostra, '\n'), std::count(dados, dados + amostra, '\r'));
        // A start of blank lines promises no more than one line in 16 bytes.
        const qsizetype previstas =
            std::min(amostra > 0 ? qsizetype(double(quebras + 1) * double(tamanho) / double(amostra) * 1.0625) : 0, tamanho / 16) + 16;
        m_bloco.inicio.reserve(size_t(previstas + 1));
        m_bloco.fimDaChave.reserve(size_t(previstas));
    }

    // The lines of the 64 bytes from `posicao`, whose masks are `m`.
    void Trecho(qsizetype posicao, const Mascaras &m, qsizetype tamanho)
    {
        // Each byte past ASCII that no sequence checked so far holds begins one.
        if (m_verificar) {
            for (quint64 resta = m.naoAscii & ~Abaixo(unsigned(std::clamp<qsizetype>(m_verificadoAte - posicao, 0, Largura)));
                 resta != 0;) {
                m_verificadoAte = VerificarSequencia(m_bloco.texto.constData(), posicao + std::countr_zero(resta), tamanho);
                resta &= ~Abaixo(unsigned(std::clamp<qsizetype>(m_verificadoAte - posicao, 0, Largura)));
            }
        }
        quint64 separadores = m.pontoEVirgula & m.chave; // the first ";" of each line
        // The LF of a CR LF belongs to the line the CR ended.
        const quint64 lfDeCrLf = m.lf & (m.cr << 1 | quint64(m_crNoFim));
        if (lfDeCrLf & 1) {
            m_bloco.fimDaChave.back() += 1u << Bloco::BitsDaQuebra;
            m_inicio = posicao + 1;
        }
        for (quint64 fins = (m.cr | m.lf) & ~lfDeCrLf; fins != 0; fins &= fins - 1) {
            const auto bit = unsigned(std::countr_zero(fins));
            const quint64 antes = separadores & Abaixo(bit);
            if (antes != 0)
                m_fimDaChave = posicao + std::countr_zero(antes);
            separadores &= ~antes;
            const unsigned quebra = bit < 63 && (lfDeCrLf >> (bit + 1) & 1) ? 2 : 1;
            Registrar(m_bloco, m_inicio, m_fimDaChave >= 0 ? m_fimDaChave : posicao + bit, m_fimDaChave >= 0, quebra);
            m_inicio = posicao + bit + quebra;
            m_fimDaChave = -1;
        }
        if (separadores != 0)
            m_fimDaChave = posicao + std::countr_zero(separadores);
        m_crNoFim = m.cr >> 63;
        // `posicao` is a multiple of 64: its marks are eight whole bytes, bit i of byte i / 8 first.
        const quint64 marcas = qToLittleEndian(m.dobrar);
        std::memcpy(m_bloco.capitais.data() + posicao / 8, &marcas, sizeof marcas);
    }

    Bloco &m_bloco;
    const bool m_verificar;
    qsizetype m_inicio = 0;        // where the current line starts
    qsizetype m_fimDaChave = -1;   // its first ";", or -1 while none was met
    bool m_crNoFim = false;        // the last stretch ended in a CR, whose LF would belong to its line
    qsizetype m_verificadoAte = 0; // the UTF-8 checked so far
};

// Fewer than 65536 pairs are counted, so that no count runs over.
constexpr qsizetype ParesDaAmostra = 65535;

} // namespace

void LerCorpo(Bloco &bloco, QByteArray corpo, bool verificarUtf8)
{
    bloco.texto = std::move(corpo);
    LeituraDoCorpo(bloco, verificarUtf8).Ler();
}

void FecharBloco(Bloco &bloco)
{
    bloco.inicio.push_back(quint32(bloco.texto.size()));
    // Room reserved beyond an eighth of what was used is given back.
    for (std::vector<quint32> *deslocamentos : {&bloco.inicio, &bloco.fimDaChave}) {
        if (deslocamentos->capacity() - deslocamentos->size() > deslocamentos->size() / 8)
            deslocamentos->shrink_to_fit();
    }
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
