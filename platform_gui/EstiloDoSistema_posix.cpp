#include "EstiloDoSistema.h"

#include <QApplication>
#include <QStyle>

QString EstiloDoSistema()
{
    // The style the application started with, taken before any theme replaces it.
    static const QString nome = QApplication::style()->name();
    return nome;
}
