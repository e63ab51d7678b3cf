#include "EstiloDoSistema.h"

QString EstiloDoSistema()
{
    return QStringLiteral("windowsvista");
}
