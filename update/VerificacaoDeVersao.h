#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class ClienteHttp;
class Dialogs;

// The start-up check: the running version read from the executable at
// `caminhoExecutavel`, the published one asked at `endereco`, and the notice
// or the check's error shown through `dialogs`. A failed request is shown as
// the check's own error, never raised. True when the notice was shown: the
// caller then offers the self-update.
bool VerificarVersaoPublicada(Dialogs &dialogs, const std::function<std::unique_ptr<ClienteHttp>()> &novoCliente, const QUrl &endereco,
                              const QString &caminhoExecutavel);
