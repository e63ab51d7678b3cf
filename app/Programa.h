#pragma once

#include "app/PreferenciaDeEstilo.h"
#include "catalogue/Catalogo.h"
#include "platform/Configuracao.h"
#include "platform/Servicos.h"
#include "platform/net/FabricaDeClientes.h"
#include "update/AutoAtualizacao.h"

class BarraDeTarefas;
class Dialogs;
class GerenciadorDeTemas;
class InstanciaUnica;
class Relogio;

// The program's state and its ways out to the world, owned by the entry (in
// the tests, by the test) for longer than the main window, which is handed
// them and keeps nothing of its own. The boxes, the clock, the looks, the
// single-instance lock and the taskbar button's progress are the process's
// and are made by the entry; the rest follows from the configuration.
struct Programa final
{
    Programa(Dialogs &dialogs, Relogio &relogio, GerenciadorDeTemas &temas, InstanciaUnica &instancia, BarraDeTarefas &barraDeTarefas,
             Configuracao configuracao);

    Dialogs &dialogs;
    Relogio &relogio;
    GerenciadorDeTemas &temas;
    InstanciaUnica &instancia;
    BarraDeTarefas &barraDeTarefas;
    const Configuracao configuracao;
    const PreferenciaDeEstilo estilo;
    const FabricaDeClientes clientes;        // every request's client, timed on `relogio`
    const Servicos servicos;                 // what every workflow is handed
    SessaoDaAtualizacao sessaoDaAtualizacao; // kept from one attempt of the self-update to the next
    Catalogo catalogo;                       // rebuilt by each catalogue update, read by the search and the download
};

// How the start went on past the looks.
enum class Inicio {
    Encerrar,           // another instance runs: the program ends without showing its window
    Seguir,             // the window comes up
    OferecerAtualizacao // the same, after the notice of another published version
};

// The start's steps once the looks are in place, in this order: the
// single-instance guard (another instance running is told so and ends the
// start there), the notice of an update left not installed, and the check
// of the published version.
Inicio IniciarPrograma(Programa &programa);
