#include "Caminhos.h"
#include "Configuracao.h"
#include "Dialogs.h"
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
        TForm1 Form1(*dialogs, configuracao);
        if (Form1.FimSolicitado())
            return 0;
        Form1.show();
        return aplicacao.exec();
    } catch (const std::exception &erro) {
        QMessageBox::critical(nullptr, QStringLiteral("Tavolune"), QString::fromUtf8(erro.what()));
        return 1;
    }
}
