#include "platform_gui/EstiloDoSistema.h"

#include <QApplication>
#include <QStyle>

QString EstiloDoSistema()
{
    // The style the application started with, as long as no theme has replaced it.
    return QApplication::style()->name();
}
