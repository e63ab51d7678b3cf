#pragma once

#include <QByteArray>

#include <cstdint>

#ifdef _WIN32
// A small program whose version resource holds the numbers; a fixed part
// shorter than VS_FIXEDFILEINFO stands for a block cut off. Empty when the
// resource cannot be written.
QByteArray ExecutavelComVersao(std::uint32_t ms, std::uint32_t ls, qsizetype tamanhoDaParteFixa = -1);
#else
// A file that carries the version block the build embeds, amid other bytes.
QByteArray ExecutavelComVersao(std::uint32_t ms, std::uint32_t ls);
#endif
