/*
 * Shows messages, questions and errors as modal Qt message boxes. Each call builds its own box,
 * sets its text through DefinirTexto and blocks in exec until the box closes, so only the title is
 * kept between calls.
 */
#include "platform_gui/DialogsDaTela.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// Every box shows its text as written: a catalogue name may hold "<b>".
void DefinirTexto(QMessageBox &caixa, QString texto)
{
    caixa.setTextFormat(Qt::PlainText);
    // The program's texts break lines with CR LF; a label wants LF alone.
    caixa.setText(texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

class DialogsDaTela final : public Dialogs
{
public:
    explicit DialogsDaTela(QString titulo) : m_titulo(std::move(titulo)) {}

    void Informar(const QString &texto) override
    {
        QMessageBox caixa(QMessageBox::NoIcon, m_titulo, {}, QMessageBox::Ok);
        DefinirTexto(caixa, texto);
        caixa.exec();
    }

    Resposta Confirmar(const QString &texto) override
    {
        QMessageBox caixa(QMessageBox::Question, QStringLiteral("Confirm"), {});
        DefinirTexto(caixa, texto);
        // The box owns both buttons, so these pointers hold for the comparisons after exec.
        QPushButton *sim = caixa.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton *nao = caixa.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        caixa.setDefaultButton(sim);
        caixa.exec();
        // Escape counts as No, since Qt takes a box's only NoRole button as its escape button.
        // Nenhuma is left for a box that ends with neither button recorded.
        if (caixa.clickedButton() == sim)
            return Resposta::Sim;
        if (caixa.clickedButton() == nao)
            return Resposta::Nao;
        return Resposta::Nenhuma;
    }

    void MostrarErro(const QString &texto) override
    {
        QMessageBox caixa(QMessageBox::Critical, m_titulo, {}, QMessageBox::Ok);
        DefinirTexto(caixa, texto);
        caixa.exec();
    }

    void MostrarErroComFechar(const QString &texto) override
    {
        QMessageBox caixa(QMessageBox::Critical, m_titulo, {});
        DefinirTexto(caixa, texto);
        // As the only button, it also answers Escape and the window's close control.
        caixa.setDefaultButton(caixa.addButton(QStringLiteral("&Close"), QMessageBox::RejectRole));
        caixa.exec();
    }

private:
    QString m_titulo;
};

} // namespace

// The title is copied into the object, which the caller owns.
std::unique_ptr<Dialogs> CriarDialogsDaTela(const QString &tituloAplicacao)
{
    return std::make_unique<DialogsDaTela>(tituloAplicacao);
}
