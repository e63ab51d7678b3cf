#include "Sistema.h"

#include <QCoreApplication>
#include <QThread>

void Dormir(int milissegundos)
{
    QThread::msleep(static_cast<unsigned long>(milissegundos));
}

void ProcessarEventosPendentes()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SolicitarFimDaAplicacao()
{
    // Not quit(): that closes every window first, and closing the main
    // window stores its settings.
    QCoreApplication::exit(0);
}
