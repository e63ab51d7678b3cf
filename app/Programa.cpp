#include "app/Programa.h"

Programa::Programa(Dialogs &dialogs, Relogio &relogio, GerenciadorDeTemas &temas, InstanciaUnica &instancia, BarraDeTarefas &barraDeTarefas,
                   Configuracao configuracao)
    : dialogs(dialogs),
      relogio(relogio),
      temas(temas),
      instancia(instancia),
      barraDeTarefas(barraDeTarefas),
      configuracao(std::move(configuracao)),
      estilo(this->configuracao.caminhoExecutavel),
      clientes(relogio, this->configuracao.arquivoCa, this->configuracao.tempoLimiteMs)
{}
