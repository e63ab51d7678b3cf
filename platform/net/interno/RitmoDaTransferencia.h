#pragma once

#include "SoNoCliente.h"

#include <QtGlobal>

#include <deque>

// The slow-transfer rule: a request fails when it moved less than one byte a
// second over any stretch of its time limit, connecting included, so that a
// server that trickles bytes or interim answers cannot hold it forever and
// silence in the middle of a body counts wherever it falls. Times are the
// milliseconds of the program's clock (Relogio) counted since the request
// began, with whatever must not count against the server left out.
class RitmoDaTransferencia final
{
public:
    explicit RitmoDaTransferencia(int tempoLimiteMs) : m_tempoLimiteMs(tempoLimiteMs) {}

    // How often to look: often enough that silence slightly longer than the
    // limit is caught wherever it falls.
    int IntervaloMs() const;
    // Body bytes that arrived; interim answers and trailers are no progress.
    void Moveram(qint64 bytes) { m_movidos += bytes; }
    // A look at counted time `agora`: false when the last stretch of the
    // limit moved too little.
    bool Olhar(qint64 agora);

private:
    struct Amostra
    {
        qint64 tempo;   // counted time
        qint64 movidos; // body bytes so far
    };

    int m_tempoLimiteMs;
    qint64 m_movidos = 0;
    std::deque<Amostra> m_amostras{{0, 0}};
};
