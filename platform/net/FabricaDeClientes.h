#pragma once

#include "platform/net/ClienteHttp.h"

#include <QString>

#include <memory>

class Relogio;

// Makes the program's clients, each for one job: all trust the same CA file,
// give up after the same time-out, and measure it on the program's clock,
// which must outlive the factory and its clients.
class FabricaDeClientes final
{
public:
    FabricaDeClientes(Relogio &relogio, QString arquivoCa, int tempoLimiteMs);

    std::unique_ptr<ClienteHttp> operator()() const;

private:
    Relogio *m_relogio;
    QString m_arquivoCa;
    int m_tempoLimiteMs;
};
