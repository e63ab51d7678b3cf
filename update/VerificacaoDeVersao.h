#pragma once

struct Configuracao;
struct Servicos;

// The start-up check: the running version read from the executable, the
// published one asked of the maker's server with a client of its own, and
// the notice or the check's error shown through the dialogs. A failed
// request is shown as the check's own error, never raised. True when the
// notice was shown: the caller then offers the self-update.
bool VerificarVersaoPublicada(const Servicos &servicos, const Configuracao &configuracao);
