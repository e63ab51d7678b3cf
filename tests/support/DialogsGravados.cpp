/*
 * Replaces the program's dialogs in tests: each call records a box, runs the `aoMostrar` hook and
 * returns at once, and Confirmar then takes its answer from the script.
 */
#include "tests/support/DialogsGravados.h"

#include <QtTest>

namespace {
void Mostrar(DialogsGravados &d, DialogsGravados::Tipo tipo, const QString &texto)
{
    // Recorded before the hook runs, so the hook already finds its box in `caixas`.
    d.caixas.append({tipo, texto});
    if (d.aoMostrar)
        d.aoMostrar(d.caixas.back());
}
} // namespace

void DialogsGravados::Informar(const QString &texto)
{
    Mostrar(*this, Tipo::Informacao, texto);
}

Resposta DialogsGravados::Confirmar(const QString &texto)
{
    Mostrar(*this, Tipo::Confirmacao, texto);
    // Read after the hook, which may therefore still add the answer to its own box.
    return respostas.isEmpty() ? respostaPadrao : respostas.takeFirst();
}

void DialogsGravados::MostrarErro(const QString &texto)
{
    Mostrar(*this, Tipo::Erro, texto);
}

void DialogsGravados::MostrarErroComFechar(const QString &texto)
{
    Mostrar(*this, Tipo::ErroComFechar, texto);
}

QStringList DialogsGravados::Textos() const
{
    QStringList textos;
    for (const Caixa &c : caixas)
        textos.append(c.texto);
    return textos;
}

QStringList DialogsGravados::Textos(Tipo tipo) const
{
    QStringList textos;
    for (const Caixa &c : caixas) {
        if (c.tipo == tipo)
            textos.append(c.texto);
    }
    return textos;
}

char *toString(const DialogsGravados::Caixa &caixa)
{
    // In the order of the enum Tipo, whose value is the index.
    static constexpr const char *Tipos[] = {"Informacao", "Confirmacao", "Erro", "ErroComFechar"};
    return QTest::toString(QString::fromLatin1(Tipos[int(caixa.tipo)]) + u' ' + caixa.texto);
}
