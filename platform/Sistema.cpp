#include "Sistema.h"

#include <QCoreApplication>

void ProcessarEventosPendentes()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
