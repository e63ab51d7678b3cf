/*
 * Takes the output path as its one argument and makes one frame per name that the theme manager
 * lists. Quadro passes the theme in through an ini file in a temporary folder, builds a fresh
 * program and window on it, grabs window, menu and message box one after the other and paints them
 * side by side. The manager is shared by the frames and changes the look of the whole application,
 * so the frames are made strictly in turn. main then lays them out in two columns and saves the
 * sheet.
 */
#include "tests/support/Controle.h"
// Draws the main window in each theme, with results in the list, a disabled
// button, the download bar with its words, the open "Temas" menu and a
// message box, into one contact sheet.

#include "app/BarraDeProgresso.h"
#include "app/Programa.h"
#include "app/UForme.h"
#include "download/Andamento.h"
#include "platform/os/InstanciaUnica.h"
#include "platform_gui/Temas.h"
#include "tests/support/BarraDeTarefasGravada.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/HostHttps.h"
#include "tests/support/ListaDeEntradas.h"
#include "tests/support/PrincipalDeTeste.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The last entry is the only one without "asus", the text that Quadro types into the search field.
const QStringList Entradas = {
    u"Bios-Asus X441UA.bin;1"_s,
    u"Bios-Asus X515EA rev2.0.bin;2"_s,
    u"BoardViews-Asus X441UA LA-E892P.brd;3"_s,
    u"Esquemas-Asus X441UA NOTE_A15.pdf;4"_s,
    u"Compactados-Asus X441UA pacote.zip;5"_s,
    u"Bios-Dell 3583.bin;6"_s,
};

QImage Quadro(const QString &tema, HostHttps &host, GerenciadorDeTemas &temas)
{
    // Declared first and so destroyed last: the folder outlives the program and the window that
    // use it.
    QTemporaryDir pasta;
    QFile ini(pasta.filePath(u"Tavolune.ini"_s));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Configuracoes]\r\nEstilo=" + tema.toUtf8() + "\r\n");
    // Closing flushes the text to disk before the program below reads the file.
    ini.close();

    DialogsGravados dialogs;
    RelogioManual relogio; // the contact sheet wants no start-up prompt
    InstanciaUnica instancia;
    BarraDeTarefasGravada barraDeTarefas;
    Programa programa(dialogs, relogio, temas, instancia, barraDeTarefas, ConfiguracaoDeTeste(host, pasta.path()));
    TForm1 janela(programa);
    programa.catalogo.ListaArquivos = ListaDeEntradas(Entradas);
    Controle<QLineEdit>(janela, "edt1")->setText(u"asus"_s);
    // click() does nothing on a disabled button, so the button is enabled by hand first.
    Controle<QPushButton>(janela, "btn1")->setEnabled(true);
    Controle<QPushButton>(janela, "btn1")->click();
    Controle<QListView>(janela, "lst1")->setCurrentIndex(Controle<QListView>(janela, "lst1")->model()->index(1, 0));
    constexpr qint64 MiB = 1024 * 1024;
    // The filled part agrees with the words: 312.4 of 820 MiB is 38 percent.
    Controle<BarraDeProgresso>(janela, "pb1")->Mostrar(38, TextoDoAndamento(qint64(312.4 * MiB), 820 * MiB, 2.4 * MiB));
    janela.show();
    janela.activateWindow();
    // A window that stays inactive is reported but still drawn, with the colours of an inactive
    // window.
    if (!QTest::qWaitForWindowActive(&janela))
        std::fprintf(stderr, "a janela não ficou ativa: %s\n", qPrintable(tema));
    Controle<QListView>(janela, "lst1")->setFocus();
    QTest::qWait(50);
    const QImage imagemJanela = janela.grab().toImage();

    // popup() returns at once, where exec() would wait for a choice and the grab would not be
    // reached.
    Controle<QMenu>(janela, "Temas1")->popup(janela.mapToGlobal(QPoint(0, janela.menuBar()->height())));
    for (QAction *item : Controle<QMenu>(janela, "Temas1")->actions()) {
        // Highlights the checked theme, so that the frame also shows the colours of a selected
        // menu item.
        if (item->isChecked())
            Controle<QMenu>(janela, "Temas1")->setActiveAction(item);
    }
    QTest::qWait(50);
    const QImage imagemMenu = Controle<QMenu>(janela, "Temas1")->grab().toImage();
    Controle<QMenu>(janela, "Temas1")->hide();

    QMessageBox caixa(QMessageBox::NoIcon, u"Tavolune"_s, u"Foram encontrados 4 resultados."_s, QMessageBox::Ok);
    // show() does not block, unlike exec(), so the box can be grabbed from here.
    caixa.show();
    QTest::qWait(50);
    const QImage imagemCaixa = caixa.grab().toImage();
    caixa.hide();

    const int margem = 8;
    const int titulo = 24;
    // Three margins across: left, between the columns, right. A window of 600x400, a menu of
    // 200x350 and a box of 250x120 give a width of 600 + 250 + 24 = 874 and a height of 24 +
    // max(400, 350 + 8 + 120) + 8 = 510.
    QImage quadro(imagemJanela.width() + std::max(imagemMenu.width(), imagemCaixa.width()) + 3 * margem,
                  titulo + std::max(imagemJanela.height(), imagemMenu.height() + margem + imagemCaixa.height()) + margem,
                  QImage::Format_RGB32);
    quadro.fill(QApplication::palette().color(QPalette::Window));
    QPainter pintor(&quadro);
    QFont fonte = pintor.font();
    fonte.setPixelSize(15);
    fonte.setBold(true);
    pintor.setFont(fonte);
    pintor.setPen(QApplication::palette().color(QPalette::WindowText));
    pintor.drawText(QRect(margem, 0, quadro.width(), titulo), Qt::AlignVCenter, tema);
    pintor.drawImage(margem, titulo, imagemJanela);
    const int direita = 2 * margem + imagemJanela.width();
    pintor.drawImage(direita, titulo, imagemMenu);
    pintor.drawImage(direita, titulo + imagemMenu.height() + margem, imagemCaixa);
    return quadro;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: folha_de_temas SAIDA.png\n");
        return 2;
    }
    QTemporaryDir pastaDaTrava;
    // Has to be set before the application and the first InstanciaUnica exist, so that both see
    // the private folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(pastaDaTrava.path()));
    // Qt gets a count of 1 and so does not look at the output path. QApplication keeps a reference
    // to this variable, which must live as long as it does.
    int argumentos = 1;
    QApplication aplicacao(argumentos, argv);
    HostHttps host;
    GerenciadorDeTemas temas;
    QList<QImage> quadros;
    for (const QString &tema : temas.StyleNames())
        quadros.append(Quadro(tema, host, temas));

    const int colunas = 2;
    // The widest and the highest frame set the cell size. The iterator is dereferenced at once, so
    // the list must hold at least one frame.
    const int largura =
        std::max_element(quadros.cbegin(), quadros.cend(), [](const QImage &a, const QImage &b) { return a.width() < b.width(); })->width();
    const int altura = std::max_element(quadros.cbegin(), quadros.cend(), [](const QImage &a, const QImage &b) {
                           return a.height() < b.height();
                       })->height();
    // Rounds up, so that an odd last frame gets a row: 15 frames give (15 + 1) / 2 = 8 rows, and
    // 16 give 8 too.
    const int linhas = int((quadros.size() + colunas - 1) / colunas);
    QImage folha(colunas * largura, linhas * altura, QImage::Format_RGB32);
    folha.fill(Qt::white);
    QPainter pintor(&folha);
    // Filled row by row: frame 5 lands in column 5 % 2 = 1, row 5 / 2 = 2. What a smaller frame
    // leaves of its cell stays white.
    for (qsizetype i = 0; i < quadros.size(); ++i)
        pintor.drawImage(int(i % colunas) * largura, int(i / colunas) * altura, quadros[i]);
    pintor.end();
    if (!folha.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "não foi possível gravar %s\n", argv[1]);
        return 1;
    }
    return 0;
}
