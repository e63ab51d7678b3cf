/*
 * Decodes bytes strictly by one of two routes, chosen by the lower-cased charset name. UTF-16 and
 * UTF-32 names are looked up first and go to Qt's decoder; other names are looked up among the
 * Windows code pages and go to MultiByteToWideChar. Both routes throw the same error for bytes
 * that do not map, and a name found in neither table throws the unknown-name error.
 */
#include "platform/text/Codificacao.h"

#include "platform/Erro.h"

#include <QStringDecoder>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

template<typename Valor>
struct Nomeado
{
    const char *nome;
    Valor valor;
};

// The IANA names and common aliases of the code pages Windows decodes
// strictly (the ISO-2022 pages take no MB_ERR_INVALID_CHARS, so they are
// left out). Lower case.
constexpr Nomeado<UINT> Paginas[] = {
    {"utf-8", CP_UTF8},     {"utf8", CP_UTF8},      {"us-ascii", 20127},    {"ascii", 20127},       {"ansi_x3.4-1968", 20127},
    {"iso-8859-1", 28591},  {"iso8859-1", 28591},   {"iso_8859-1", 28591},  {"latin1", 28591},      {"l1", 28591},
    {"iso-8859-2", 28592},  {"iso_8859-2", 28592},  {"latin2", 28592},      {"l2", 28592},          {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},  {"iso-8859-5", 28595},  {"iso-8859-6", 28596},  {"iso-8859-7", 28597},  {"iso-8859-8", 28598},
    {"iso-8859-9", 28599},  {"latin5", 28599},      {"iso-8859-13", 28603}, {"iso-8859-15", 28605}, {"iso_8859-15", 28605},
    {"latin-9", 28605},     {"windows-1250", 1250}, {"cp1250", 1250},       {"windows-1251", 1251}, {"cp1251", 1251},
    {"windows-1252", 1252}, {"cp1252", 1252},       {"windows-1253", 1253}, {"cp1253", 1253},       {"windows-1254", 1254},
    {"cp1254", 1254},       {"windows-1255", 1255}, {"cp1255", 1255},       {"windows-1256", 1256}, {"cp1256", 1256},
    {"windows-1257", 1257}, {"cp1257", 1257},       {"windows-1258", 1258}, {"cp1258", 1258},       {"ibm437", 437},
    {"cp437", 437},         {"ibm850", 850},        {"cp850", 850},         {"ibm860", 860},        {"cp860", 860},
    {"ibm866", 866},        {"cp866", 866},         {"koi8-r", 20866},      {"koi8-u", 21866},      {"macintosh", 10000},
    {"mac", 10000},         {"shift_jis", 932},     {"windows-31j", 932},   {"euc-jp", 20932},      {"gbk", 936},
    {"gb2312", 936},        {"gb18030", 54936},     {"big5", 950},          {"euc-kr", 949},        {"ks_c_5601-1987", 949},
};

// MultiByteToWideChar has no UTF-16 or UTF-32 pages; Qt decodes those
// without ICU.
constexpr Nomeado<QStringConverter::Encoding> UtfsDoQt[] = {
    {"utf-16", QStringConverter::Utf16}, {"utf-16le", QStringConverter::Utf16LE}, {"utf-16be", QStringConverter::Utf16BE},
    {"utf-32", QStringConverter::Utf32}, {"utf-32le", QStringConverter::Utf32LE}, {"utf-32be", QStringConverter::Utf32BE},
};

// Compares exact bytes, so the caller must lower the name first. The result points into the static
// table, or is nullptr when no entry matches.
template<typename Valor, std::size_t N>
const Nomeado<Valor> *Procurar(const Nomeado<Valor> (&tabela)[N], const QByteArray &nome)
{
    const auto *achado = std::find_if(std::begin(tabela), std::end(tabela), [&](const Nomeado<Valor> &n) { return nome == n.nome; });
    return achado == std::end(tabela) ? nullptr : achado;
}

} // namespace

QString DecodificarCharset(QByteArrayView charset, QByteArrayView bytes)
{
    const QByteArray nome = charset.toByteArray().toLower();
    if (const auto *utf = Procurar(UtfsDoQt, nome)) {
        QStringDecoder decodificador(utf->valor, QStringConverter::Flag::Stateless);
        QString texto = decodificador.decode(bytes);
        // The decoder's own error flag does not cover a cut unit: 5 bytes of UTF-16 leave 5 % 2 =
        // 1 and are refused here.
        if (decodificador.hasError() || UnidadeCortada(utf->valor, bytes.size()))
            throw ErroPlataforma(QString::fromUtf16(MensagemSemMapeamento));
        return texto;
    }
    const auto *pagina = Procurar(Paginas, nome);
    // A page listed in the table may still not be installed on this system.
    if (pagina == nullptr || !IsValidCodePage(pagina->valor))
        throw ErroPlataforma(QString::fromUtf16(MensagemCodificacaoDesconhecida));
    // MultiByteToWideChar would keep the mark as a leading U+FEFF in the text.
    if (pagina->valor == CP_UTF8 && bytes.startsWith("\xef\xbb\xbf"))
        bytes = bytes.sliced(3);
    // Must come before the conversion, which fails with 0 for a zero length and would make an
    // empty body look unmappable. A body holding only the mark ends here too.
    if (bytes.isEmpty())
        return {};
    // The conversion takes its length as an int, so a larger size would be cut by the cast below.
    if (bytes.size() > INT_MAX)
        throw ErroPlataforma(QStringLiteral("Texto grande demais para ser decodificado"));
    const auto *origem = reinterpret_cast<const char *>(bytes.data());
    const int tamanho = static_cast<int>(bytes.size());
    // With no output buffer this call only counts UTF-16 units, and the flag makes it return 0 on
    // an invalid sequence. In UTF-8 the bytes C3 A9 count as 1, while C3 alone gives 0.
    const int caracteres = MultiByteToWideChar(pagina->valor, MB_ERR_INVALID_CHARS, origem, tamanho, nullptr, 0);
    if (caracteres == 0)
        throw ErroPlataforma(QString::fromUtf16(MensagemSemMapeamento));
    // The length passed was explicit, so the count includes no terminator and fits the string
    // exactly.
    QString texto(caracteres, Qt::Uninitialized);
    MultiByteToWideChar(pagina->valor, MB_ERR_INVALID_CHARS, origem, tamanho, reinterpret_cast<wchar_t *>(texto.data()), caracteres);
    return texto;
}
