#include "platform_gui/BarraDeTarefas.h"

namespace {

// Linux desktops have no common way to show it.
class SemBarraDeTarefas final : public BarraDeTarefas
{
public:
    void Andamento(WId, int, bool) override {}
    void Erro(WId) override {}
    void Limpar(WId) override {}
};

} // namespace

std::unique_ptr<BarraDeTarefas> CriarBarraDeTarefas()
{
    return std::make_unique<SemBarraDeTarefas>();
}
