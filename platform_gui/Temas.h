#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

#include <vector>

class Dialogs;

// The program's looks: the system look "Windows" and fifteen built-in themes,
// each a palette and a style sheet over the Fusion style. One per
// application, made before any theme is applied: it keeps the system look as
// it found it, to return to.
class GerenciadorDeTemas final
{
public:
    GerenciadorDeTemas();
    GerenciadorDeTemas(const GerenciadorDeTemas &) = delete;
    GerenciadorDeTemas &operator=(const GerenciadorDeTemas &) = delete;

    // Makes the named look the application's look and returns true; the name
    // matches without regard to case, the same in every locale. Setting the
    // active look again changes nothing. An unknown name changes nothing and
    // returns false.
    bool Aplicar(const QString &nome);
    // The same, an unknown name first reported through `dialogs` as "Style '<name>' not found".
    bool AplicarOuAvisar(const QString &nome, Dialogs &dialogs);

    // "Windows" first, then the fifteen themes in the style menu's order.
    QStringList StyleNames() const;

    // The active look's name; "Windows" until another is set.
    QString ActiveStyle() const { return m_ativo; }

private:
    struct Tema
    {
        QString nome;
        QPalette paleta;
        QString folha;
    };
    void Vestir(const Tema *tema) const;

    QString m_estiloDoSistema;
    QPalette m_paletaDoSistema;
    std::vector<Tema> m_temas;
    QString m_ativo;
};
