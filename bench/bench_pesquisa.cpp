// Searches a 1,000,000-entry catalogue: (a) two words matching about 1%, beside
// a plain QString::contains scan of the same keys; (b) "_", which lists every
// entry, through the search button into the window's results list.
#include "DialogsGravados.h"
#include "HostHttps.h"
#include "Medida.h"
#include "Nomes.h"
#include "Pesquisa.h"
#include "RelogioManual.h"
#include "UForme.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication aplicacao(argc, argv);
    ListasDeArquivos listas;
    for (size_t i = 0; i < listas.size(); ++i)
        listas[i] = ListaDeExemplo(250000, 200 + unsigned(i));
    HostHttps host;
    Catalogo catalogo;
    ConstruirCatalogo(ServirListas(host, listas), catalogo);
    const QStringList &ListaArquivos = catalogo.ListaArquivos;
    QStringList chaves;
    for (const QString &entrada : ListaArquivos)
        chaves.append(LerEntrada(entrada)->chave.toString());

    qsizetype achados = 0;
    const double busca = MelhorTempoMs(5, [&] { achados = Pesquisar(ListaArquivos, Consulta(u"asus x441")).size(); });
    qsizetype contados = 0;
    const double varredura = MelhorTempoMs(5, [&] {
        contados = 0;
        for (const QString &chave : chaves)
            contados += chave.contains(QLatin1String("asus"));
    });
    std::printf("(a) %lld of %lld entries match \"asus x441\" (%.2f%%)\n", qlonglong(achados), qlonglong(ListaArquivos.size()),
                100.0 * double(achados) / double(ListaArquivos.size()));

    DialogsGravados dialogs;
    Configuracao configuracao;
    configuracao.servidor = QStringLiteral("https://127.0.0.1:1/"); // nobody answers: the check stays silent
    QTemporaryDir pasta;
    configuracao.caminhoExecutavel = pasta.filePath(QStringLiteral("Tavolune"));
    RelogioManual relogio; // never ticks: no start-up prompt in the middle of the measurement
    TForm1 janela(dialogs, relogio, configuracao);
    janela.catalogo = catalogo;
    janela.show();
    janela.btn1->setEnabled(true);
    janela.edt1->setText(QStringLiteral("_"));
    QApplication::processEvents();
    const double tudo = MelhorTempoMs(3, [&] {
        janela.btn1->click();
        janela.lst1->scrollToBottom();
        janela.lst1->viewport()->repaint();
        QApplication::processEvents();
    });
    std::printf("(b) %d results listed: %s\n", janela.lst1->model()->rowCount(), qPrintable(dialogs.Textos().last()));

    Relatar("pesquisa_duas_palavras", busca, "ms", varredura, "ratio <= 2");
    Relatar("pesquisa_tudo_na_lista", tudo, "ms", varredura, "value < 1000 ms");
    return 0;
}
