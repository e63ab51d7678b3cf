#pragma once

#include <QByteArrayView>
#include <QString>

// Decodes bytes in the character set a Content-Type names (an IANA name or
// alias, any case), strictly: a byte sequence the set does not map, or one cut
// off at the end, throws ErroPlataforma with MensagemSemMapeamento; a name the
// system does not know throws it with MensagemCodificacaoDesconhecida. A
// byte-order mark at the start is skipped.
QString DecodificarCharset(QByteArrayView charset, QByteArrayView bytes);

inline constexpr auto MensagemCodificacaoDesconhecida = u"Invalid encoding name";
inline constexpr auto MensagemSemMapeamento = u"No mapping for the Unicode character exists in the target multi-byte code page";
