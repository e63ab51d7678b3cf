#pragma once

#include <QStringView>

// The program's one case fold: A-Z become a-z, no other character changes,
// whatever the locale. Branch-free, so loops over it vectorise.
constexpr char16_t MinusculaAZ(char16_t c)
{
    return char16_t(c | ((char16_t(c - u'A') < 26u) << 5));
}

// Equal when of the same length and equal once A-Z are folded.
bool IguaisSemCaixaAZ(QStringView a, QStringView b);
