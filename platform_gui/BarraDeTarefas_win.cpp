#include "platform_gui/BarraDeTarefas.h"

#include <shobjidl.h>
#include <windows.h>

namespace {

// The taskbar's object is made at the first use, on the thread of the
// windows, whose COM the windows platform has already initialised. Without
// it (an old shell, a taskbar that is not running) nothing is shown.
class BarraDoWindows final : public BarraDeTarefas
{
public:
    ~BarraDoWindows() override
    {
        if (m_lista)
            m_lista->Release();
    }

    void Andamento(WId janela, int posicao, bool pausado) override
    {
        if (ITaskbarList3 *lista = Lista()) {
            lista->SetProgressValue(Hwnd(janela), ULONGLONG(posicao), 100);
            lista->SetProgressState(Hwnd(janela), pausado ? TBPF_PAUSED : TBPF_NORMAL);
        }
    }
    void Erro(WId janela) override
    {
        if (ITaskbarList3 *lista = Lista())
            lista->SetProgressState(Hwnd(janela), TBPF_ERROR);
    }
    void Limpar(WId janela) override
    {
        if (ITaskbarList3 *lista = Lista())
            lista->SetProgressState(Hwnd(janela), TBPF_NOPROGRESS);
    }

private:
    static HWND Hwnd(WId janela) { return reinterpret_cast<HWND>(janela); }

    ITaskbarList3 *Lista()
    {
        if (!m_tentado) {
            m_tentado = true;
            if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                        reinterpret_cast<void **>(&m_lista))))
                m_lista = nullptr;
            else if (FAILED(m_lista->HrInit())) {
                m_lista->Release();
                m_lista = nullptr;
            }
        }
        return m_lista;
    }

    ITaskbarList3 *m_lista = nullptr;
    bool m_tentado = false;
};

} // namespace

std::unique_ptr<BarraDeTarefas> CriarBarraDeTarefas()
{
    return std::make_unique<BarraDoWindows>();
}
