#include "app/Tarefa.h"

#include <QCoreApplication>

QString RecusaDaTarefa(Tarefa emAndamento, Tarefa nova)
{
    switch (emAndamento) {
    case Tarefa::Nenhuma: return {};
    case Tarefa::Baixando:
        if (nova == Tarefa::Baixando)
            return QStringLiteral("\u26A0 Já há um download em andamento. Aguarde o término para iniciar outro.");
        return QStringLiteral("\u26A0 Aguarde o término do download em andamento.");
    case Tarefa::AtualizandoCatalogo: return QStringLiteral("\u26A0 Aguarde o término da atualização do banco de dados.");
    case Tarefa::AtualizandoPrograma: return QStringLiteral("\u26A0 Aguarde o término da atualização do programa.");
    }
    return {};
}

void ProcessarEventosPendentes()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
