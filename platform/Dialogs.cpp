#include "Dialogs.h"

#include "Erro.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// The program's texts break lines with CR LF; a label wants LF alone.
QString ParaExibir(QString texto)
{
    return texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class DialogsDaTela final : public Dialogs
{
public:
    explicit DialogsDaTela(QString titulo) : m_titulo(std::move(titulo)) {}

    void Informar(const QString &texto) override
    {
        QMessageBox caixa(QMessageBox::NoIcon, m_titulo, ParaExibir(texto), QMessageBox::Ok);
        caixa.exec();
    }

    Resposta Confirmar(const QString &texto) override
    {
        QMessageBox caixa(QMessageBox::Question, QStringLiteral("Confirm"), ParaExibir(texto));
        QPushButton *sim = caixa.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton *nao = caixa.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        caixa.setDefaultButton(sim);
        caixa.exec();
        if (caixa.clickedButton() == sim)
            return Resposta::Sim;
        if (caixa.clickedButton() == nao)
            return Resposta::Nao;
        return Resposta::Nenhuma;
    }

    void MostrarErro(const QString &texto) override
    {
        QMessageBox caixa(QMessageBox::Critical, m_titulo, ParaExibir(texto), QMessageBox::Ok);
        caixa.exec();
    }

    void MostrarErroComFechar(const QString &texto) override
    {
        QMessageBox caixa(QMessageBox::Critical, m_titulo, ParaExibir(texto));
        caixa.setDefaultButton(caixa.addButton(QStringLiteral("&Close"), QMessageBox::RejectRole));
        caixa.exec();
    }

private:
    QString m_titulo;
};

} // namespace

std::unique_ptr<Dialogs> CriarDialogsDaTela(const QString &tituloAplicacao)
{
    return std::make_unique<DialogsDaTela>(tituloAplicacao);
}

QString TextoDaCaixaDeErro(const QString &mensagem)
{
    if (!mensagem.isEmpty() && mensagem.back().unicode() > u'.')
        return mensagem + u'.';
    return mensagem;
}

void ExecutarTratado(Dialogs &dialogs, const std::function<void()> &tratador)
{
    try {
        tratador();
    } catch (const ErroPlataforma &erro) {
        dialogs.MostrarErro(TextoDaCaixaDeErro(erro.Mensagem()));
    } catch (const std::exception &erro) {
        dialogs.MostrarErro(TextoDaCaixaDeErro(QString::fromUtf8(erro.what())));
    }
}
