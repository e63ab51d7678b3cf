#pragma once

#include <QObject>

// A control of the window by its name (`pb1`, `AtualizarVerso1` ...): the
// window keeps its controls to itself, tests find them as a user does.
template<typename T>
T *Controle(const QObject &janela, const char *nome)
{
    T *controle = janela.findChild<T *>(QLatin1String(nome));
    if (!controle)
        qFatal("the window has no control %s", nome);
    return controle;
}
