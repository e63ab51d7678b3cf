#pragma once

#include "platform/Dialogs.h"

#include <memory>

// The message boxes on the screen, captioned with the application title.
std::unique_ptr<Dialogs> CriarDialogsDaTela(const QString &tituloAplicacao);
