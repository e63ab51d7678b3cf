#include "platform/os/Sistema.h"

#include <QCoreApplication>

void SolicitarFimDaAplicacao()
{
    // Not quit(): that closes every window first, and closing the main
    // window stores its settings.
    QCoreApplication::exit(0);
}
