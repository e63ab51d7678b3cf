#pragma once

#include <QString>

#include <functional>

enum class Resposta { Sim, Nao, Nenhuma };

// Every modal box the program shows goes through here, so tests can answer
// and record them without a screen.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // Text and OK, no icon, captioned with the application title.
    virtual void Informar(const QString &texto) = 0;
    // Yes and No, Yes the default; Nenhuma when the box is closed without a choice.
    virtual Resposta Confirmar(const QString &texto) = 0;
    // The default error box: stop sign, OK, the application title.
    virtual void MostrarErro(const QString &texto) = 0;
    // An error whose one button is Close ("&Close"), captioned with the application title.
    virtual void MostrarErroComFechar(const QString &texto) = 0;
};

// The error box's text: a full stop is added when the last character is above it.
QString TextoDaCaixaDeErro(const QString &mensagem);

// Runs one event handler; whatever escapes it is shown in the default error
// box and the program goes on.
void ExecutarTratado(Dialogs &dialogs, const std::function<void()> &tratador);
