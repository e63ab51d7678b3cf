#include "Caminhos.h"
#include "Configuracao.h"
#include "DialogsDaTela.h"
#include "Relogio.h"
#include "UForme.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication aplicacao(argc, argv);
    try {
        const Configuracao configuracao = CarregarConfiguracao();
        const std::unique_ptr<Dialogs> dialogs =
            CriarDialogsDaTela(TituloDaAplicacao(NomeDoExecutavel(configuracao.caminhoExecutavel)));
        const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
        TForm1 Form1(*dialogs, *relogio, configuracao);
        if (Form1.FimSolicitado())
            return 0;
        Form1.show();
        return aplicacao.exec();
    } catch (const std::exception &erro) {
        QMessageBox::critical(nullptr, QStringLiteral("Tavolune"), QString::fromUtf8(erro.what()));
        return 1;
    }
}
