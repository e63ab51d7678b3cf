/*
 * Gives the fixed key of Qt's native Windows style.
 */
#include "platform_gui/EstiloDoSistema.h"

QString EstiloDoSistema()
{
    return QStringLiteral("windowsvista");
}
