#pragma once

#include <QString>

#include <functional>
#include <memory>

class ClienteHttp;
class Dialogs;

// The start-up check: the running version read from the executable at
// `caminhoExecutavel`, the published one asked of the maker's server at
// `servidor`, and the notice
// or the check's error shown through `dialogs`. A failed request is shown as
// the check's own error, never raised. True when the notice was shown: the
// caller then offers the self-update.
bool VerificarVersaoPublicada(Dialogs &dialogs, const std::function<std::unique_ptr<ClienteHttp>()> &novoCliente, const QString &servidor,
                              const QString &caminhoExecutavel);
