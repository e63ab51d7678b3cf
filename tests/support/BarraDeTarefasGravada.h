#pragma once

#include "platform_gui/BarraDeTarefas.h"

#include <QList>

#include <functional>

// The taskbar button for tests: records every state asked for, in order.
class BarraDeTarefasGravada final : public BarraDeTarefas
{
public:
    enum class Estado { Normal, Pausado, Erro, Nenhum };
    struct Mudanca
    {
        Estado estado;
        int posicao; // -1 where the state keeps the share last shown

        bool operator==(const Mudanca &) const = default;
    };

    void Andamento(WId, int posicao, bool pausado) override { Gravar({pausado ? Estado::Pausado : Estado::Normal, posicao}); }
    void Erro(WId) override { Gravar({Estado::Erro, -1}); }
    void Limpar(WId) override { Gravar({Estado::Nenhum, -1}); }

    // The states in order, each repeated one once.
    QList<Estado> Estados() const
    {
        QList<Estado> estados;
        for (const Mudanca &m : mudancas) {
            if (estados.isEmpty() || estados.last() != m.estado)
                estados.append(m.estado);
        }
        return estados;
    }

    QList<Mudanca> mudancas;
    std::function<void(const Mudanca &)> aoMudar; // runs as each one is asked for

private:
    void Gravar(const Mudanca &mudanca)
    {
        mudancas.append(mudanca);
        if (aoMudar)
            aoMudar(mudanca);
    }
};
