#include "RitmoDaTransferencia.h"

#include <algorithm>

namespace {

// Looks per stretch of the time limit.
constexpr int AmostrasPorTrecho = 20;

} // namespace

int RitmoDaTransferencia::IntervaloMs() const
{
    return std::max(1, m_tempoLimiteMs / AmostrasPorTrecho);
}

bool RitmoDaTransferencia::Olhar(qint64 agora)
{
    m_amostras.push_back({agora, m_movidos});
    // The oldest sample kept is the last one at least a stretch ago.
    while (m_amostras.size() >= 2 && m_amostras[1].tempo <= agora - m_tempoLimiteMs)
        m_amostras.pop_front();
    const Amostra &antes = m_amostras.front();
    return antes.tempo > agora - m_tempoLimiteMs || m_movidos - antes.movidos >= std::max<qint64>(1, m_tempoLimiteMs / 1000);
}
