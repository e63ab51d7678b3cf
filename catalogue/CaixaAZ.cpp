#include "CaixaAZ.h"

bool IguaisSemCaixaAZ(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (MinusculaAZ(a[i].unicode()) != MinusculaAZ(b[i].unicode()))
            return false;
    }
    return true;
}
