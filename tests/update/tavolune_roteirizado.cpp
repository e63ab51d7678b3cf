#include "tests/support/BarraDeTarefasGravada.h"
#include "tests/support/Controle.h"
// The program's main window with boxes that answer themselves, started as a
// process by the self-update tests: a real process is needed, since the
// update ends it and replaces its file. Every box's text goes to standard
// output; confirmations are answered No. Once the message loop runs, the
// item "Atualizar Versão " is clicked if the start-up check enabled it.
// Exit codes: 0 the program ended through the update, 2 the update left it
// running, 3 another instance held the lock, 4 no notice enabled the item.
#include "app/Programa.h"
#include "app/UForme.h"
#include "platform/Configuracao.h"
#include "platform/os/InstanciaUnica.h"
#include "platform_gui/Temas.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/RelogioManual.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication aplicacao(argc, argv);
    DialogsGravados dialogs;
    dialogs.aoMostrar = [](const DialogsGravados::Caixa &caixa) {
        std::printf("[caixa] %s\n", caixa.texto.toUtf8().constData());
        std::fflush(stdout);
    };
    RelogioManual relogio; // no start-up prompt: the run is the update alone
    GerenciadorDeTemas temas;
    InstanciaUnica instancia;
    BarraDeTarefasGravada barraDeTarefas;
    Programa programa(dialogs, relogio, temas, instancia, barraDeTarefas, CarregarConfiguracao());
    TForm1 Form1(programa);
    if (Form1.FimSolicitado())
        return 3;
    Form1.show();
    QTimer::singleShot(0, &Form1, [&Form1] {
        if (!Controle<QAction>(Form1, "AtualizarVerso1")->isEnabled()) {
            QCoreApplication::exit(4);
            return;
        }
        Controle<QAction>(Form1, "AtualizarVerso1")->trigger();
        // Runs only when the update did not end the message loop.
        QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
    });
    return aplicacao.exec();
}
