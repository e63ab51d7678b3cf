/*
 * Each call builds a new client that its caller owns, from the clock, CA path and time-out kept
 * here.
 */
#include "platform/net/FabricaDeClientes.h"

FabricaDeClientes::FabricaDeClientes(Relogio &relogio, QString arquivoCa, int tempoLimiteMs)
    : m_relogio(&relogio), m_arquivoCa(std::move(arquivoCa)), m_tempoLimiteMs(tempoLimiteMs)
{}

std::unique_ptr<ClienteHttp> FabricaDeClientes::operator()() const
{
    return std::make_unique<ClienteHttp>(*m_relogio, m_arquivoCa, m_tempoLimiteMs);
}
