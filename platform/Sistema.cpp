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
