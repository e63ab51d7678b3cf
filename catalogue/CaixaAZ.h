#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <type_traits>

// The program's one case fold: A-Z become a-z, no other character changes,
// whatever the locale. Branch-free, so loops over it vectorise. The same for
// UTF-16 code units and UTF-8 bytes: A-Z are single units in both, and no
// byte of a multi-byte UTF-8 sequence lies in A-Z or "_".
template<typename Unidade>
constexpr Unidade MinusculaAZ(Unidade c)
{
    return Unidade(c | ((std::make_unsigned_t<Unidade>(c - Unidade('A')) < 26u) << 5));
}

// The search's fold: A-Z made small, then "_" made a blank.
template<typename Unidade>
constexpr Unidade DobrarParaPesquisa(Unidade c)
{
    const Unidade minuscula = MinusculaAZ(c);
    return minuscula == Unidade('_') ? Unidade(' ') : minuscula;
}

// Equal when of the same length and equal once A-Z are folded.
bool IguaisSemCaixaAZ(QStringView a, QStringView b);
bool IguaisSemCaixaAZ(QByteArrayView a, QByteArrayView b); // UTF-8
