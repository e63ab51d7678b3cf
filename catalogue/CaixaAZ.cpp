/*
 * Compares two texts of UTF-16 units or UTF-8 bytes with A-Z folded, through one loop templated on
 * the unit.
 */
#include "catalogue/CaixaAZ.h"

namespace {

template<typename Unidade>
bool Iguais(const Unidade *a, const Unidade *b, qsizetype tamanho)
{
    for (qsizetype i = 0; i < tamanho; ++i) {
        if (MinusculaAZ(a[i]) != MinusculaAZ(b[i]))
            return false;
    }
    return true;
}

} // namespace

bool IguaisSemCaixaAZ(QStringView a, QStringView b)
{
    // The sizes are compared first, so the one length passed on holds for both pointers.
    return a.size() == b.size() && Iguais(a.utf16(), b.utf16(), a.size());
}

bool IguaisSemCaixaAZ(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && Iguais(a.data(), b.data(), a.size());
}
