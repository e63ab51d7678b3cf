#pragma once

#include "app/PreferenciaDeEstilo.h"
#include "catalogue/Catalogo.h"
#include "platform/Configuracao.h"
#include "platform/net/FabricaDeClientes.h"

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
    const FabricaDeClientes clientes; // every request's client, timed on `relogio`
    Catalogo catalogo;                // rebuilt by each catalogue update, read by the search and the download
};
