#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

// Decodes bytes in the character set a Content-Type names (an IANA name or
// alias, any case), strictly: a byte sequence the set does not map, or one cut
// off at the end, throws ErroPlataforma with MensagemSemMapeamento; a name the
// system does not know throws it with MensagemCodificacaoDesconhecida. A
// byte-order mark at the start is skipped.
QString DecodificarCharset(QByteArrayView charset, QByteArrayView bytes);

// True when `tamanho` bytes cannot be whole code units of `codificacao`
// (an odd count for UTF-16): Qt's decoder fills such an end in silently.
inline bool UnidadeCortada(QStringConverter::Encoding codificacao, qsizetype tamanho)
{
    switch (codificacao) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE: return tamanho % 2 != 0;
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE: return tamanho % 4 != 0;
    default: return false;
    }
}

inline constexpr auto MensagemCodificacaoDesconhecida = u"Invalid encoding name";
inline constexpr auto MensagemSemMapeamento = u"No mapping for the Unicode character exists in the target multi-byte code page";
