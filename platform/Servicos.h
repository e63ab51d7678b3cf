#pragma once

class Dialogs;
class FabricaDeClientes;
class Relogio;

// The seams every workflow is handed: the boxes it shows, the factory it
// makes its own clients with, and the clock its waits and time-outs run on.
// All outlive the workflow.
struct Servicos
{
    Dialogs &dialogs;
    const FabricaDeClientes &clientes;
    Relogio &relogio;
};
