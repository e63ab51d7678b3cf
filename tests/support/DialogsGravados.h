#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QString>

#include <functional>

// Dialogs for tests: records every box and answers confirmations from a
// script, without blocking.
class DialogsGravados final : public Dialogs
{
public:
    enum class Tipo { Informacao, Confirmacao, Erro, ErroComFechar };
    struct Caixa
    {
        Tipo tipo;
        QString texto;

        bool operator==(const Caixa &) const = default;
    };

    void Informar(const QString &texto) override;
    Resposta Confirmar(const QString &texto) override;
    void MostrarErro(const QString &texto) override;
    void MostrarErroComFechar(const QString &texto) override;

    QList<Caixa> caixas;
    QList<Resposta> respostas;                    // the next answers, in order
    Resposta respostaPadrao = Resposta::Nao;      // once the script is used up
    std::function<void(const Caixa &)> aoMostrar; // runs while the "modal" box is open

    QStringList Textos() const;
    QStringList Textos(Tipo tipo) const;
};

// For QCOMPARE: the box's kind and text.
char *toString(const DialogsGravados::Caixa &caixa);
