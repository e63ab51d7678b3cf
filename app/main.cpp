#include "app/Programa.h"
#include "app/UForme.h"
#include "platform/Configuracao.h"
#include "platform/files/Caminhos.h"
#include "platform/os/InstanciaUnica.h"
#include "platform/os/Relogio.h"
#include "platform_gui/BarraDeTarefas.h"
#include "platform_gui/DialogsDaTela.h"
#include "platform_gui/Temas.h"

#include <QApplication>
#include <QMessageBox>

int main(int, char *argv[])
{
    // The program reads no command line: Qt's own options (-style,
    // -stylesheet, -reverse, -platform ...) must not reach the application.
    static int argumentos = 1;
    static char *somenteONome[] = {argv[0], nullptr};
    QApplication aplicacao(argumentos, somenteONome);
    try {
        const Configuracao configuracao = CarregarConfiguracao();
        const std::unique_ptr<Dialogs> dialogs = CriarDialogsDaTela(TituloDaAplicacao(configuracao.executavel.nome));
        const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
        // Made before the window, while the system look is still in place.
        GerenciadorDeTemas temas;
        // Taken by the window's creation, held until the program ends.
        InstanciaUnica instancia;
        const std::unique_ptr<BarraDeTarefas> barraDeTarefas = CriarBarraDeTarefas();
        Programa programa(*dialogs, *relogio, temas, instancia, *barraDeTarefas, configuracao);
        TForm1 Form1(programa);
        if (Form1.FimSolicitado())
            return 0;
        Form1.show();
        return aplicacao.exec();
    } catch (const std::exception &erro) {
        QMessageBox::critical(nullptr, QStringLiteral("Tavolune"), QString::fromUtf8(erro.what()));
        return 1;
    }
}
