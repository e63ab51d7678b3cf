#pragma once

#include "catalogue/Catalogo.h"
#include "download/Andamento.h"

#include <functional>

struct Configuracao;
struct Servicos;

// The download button's whole work for the catalogue entry of the selected
// row: the plan and its refusals, the category folder beside the executable,
// the overwrite question, the transfer and its outcome, every message shown
// through the dialogs. The client is made only once the transfer goes ahead,
// so that a failure to make one is reported where the request's would be.
//
// `mostrarProgresso` sets the bar: empty before the request, the share
// received and its words after every block and every second on the clock
// (the speed, the time left, the countdown while a cut transfer waits for
// its next try), full while the success message is open, and empty without
// words at the end on every way out. After every block it is where the
// caller may handle the pending events, user input included, so that the
// window keeps reacting: other handlers may then run inside a download, and
// the caller decides which may start.
// A cut transfer is resumed after waits on the clock. Errors of the
// transfer propagate once the bar is back at 0.
void BaixarSelecao(const Servicos &servicos, const ListaDeArquivos &catalogo, qsizetype entrada, const Configuracao &configuracao,
                   const std::function<void(const ProgressoDoDownload &)> &mostrarProgresso);
