#pragma once

#include "catalogue/Catalogo.h"
#include "download/Andamento.h"

#include <QString>

#include <functional>
#include <memory>

class ClienteHttp;
class Dialogs;
class Relogio;

// The download button's whole work for the selected entry key: the plan and
// its refusals, the category folder, the overwrite question, the transfer and
// its outcome, every message shown through `dialogs`. The client is made by
// `novoCliente` only once the transfer goes ahead, so that a failure to make
// one is reported where the request's would be.
//
// `mostrarProgresso` sets the bar: empty before the request, the share
// received and its words after every block and every second on `relogio`
// (the speed, the time left, the countdown while a cut transfer waits for
// its next try), full while the success message is open, and empty without
// words at the end on every way out. After every block it is where the
// caller may handle the pending events, user input included, so that the
// window keeps reacting: other handlers may then run inside a download, and
// the caller decides which may start.
// A cut transfer is resumed after waits on `relogio`. Errors of the
// transfer propagate once the bar is back at 0.
void BaixarSelecao(Dialogs &dialogs, const std::function<std::unique_ptr<ClienteHttp>()> &novoCliente, const ListaDeArquivos &catalogo,
                   const QString &selecao, const QString &prefixoDownload, const QString &pastaDoExecutavel,
                   const std::function<void(const ProgressoDoDownload &)> &mostrarProgresso, Relogio &relogio);
