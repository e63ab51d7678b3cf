#include "app/Programa.h"

#include "platform/Dialogs.h"
#include "platform/os/InstanciaUnica.h"
#include "update/VerificacaoDeVersao.h"

namespace {

bool GuardaDeInstanciaUnica(Programa &programa)
{
    if (programa.instancia.Adquirir())
        return true;
    programa.dialogs.Informar(QStringLiteral("\u26A0 O programa já está em execução."));
    return false;
}

// The start-up check; its notice of another published version offers the self-update.
Inicio VerificarVersao(const Programa &programa)
{
    return VerificarVersaoPublicada(programa.servicos, programa.configuracao) ? Inicio::OferecerAtualizacao : Inicio::Seguir;
}

} // namespace

Programa::Programa(Dialogs &dialogs, Relogio &relogio, GerenciadorDeTemas &temas, InstanciaUnica &instancia, BarraDeTarefas &barraDeTarefas,
                   Configuracao configuracao)
    : dialogs(dialogs),
      relogio(relogio),
      temas(temas),
      instancia(instancia),
      barraDeTarefas(barraDeTarefas),
      configuracao(std::move(configuracao)),
      estilo(this->configuracao.executavel),
      clientes(relogio, this->configuracao.arquivoCa, this->configuracao.tempoLimiteMs),
      servicos{dialogs, clientes, relogio}
{}

Inicio IniciarPrograma(Programa &programa)
{
    if (!GuardaDeInstanciaUnica(programa))
        return Inicio::Encerrar;
    AvisarAtualizacaoNaoInstalada(programa.dialogs, programa.configuracao);
    return VerificarVersao(programa);
}
