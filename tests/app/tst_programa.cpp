/*
 * Checks, without a GUI, four parts of the application: access keys for a set of labels, the
 * refusal of a task while another runs, the model that shows search hits, and the stored style.
 * The first two are data-driven: each row of a _data slot is one run of the slot with the same
 * name, and QTEST compares the result with the row's expected column. The model test feeds real
 * search results through the model step by step, so its order of calls matters.
 */
#include "app/ModeloDeResultados.h"
#include "app/PreferenciaDeEstilo.h"
#include "app/Tarefa.h"
#include "app/TeclasDeAcesso.h"
#include "platform/Configuracao.h"
#include "tests/support/ArquivosDeTeste.h"
#include "tests/support/ListaDeEntradas.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Reads column 0 of each row; invalid data becomes an empty string, so the list has as many items
// as the model has rows.
QStringList Linhas(const QAbstractItemModel &modelo)
{
    QStringList linhas;
    for (int linha = 0; linha < modelo.rowCount(); ++linha)
        linhas.append(modelo.index(linha, 0).data().toString());
    return linhas;
}

} // namespace

class TestePrograma : public QObject
{
    Q_OBJECT

private slots:
    void teclasDeAcesso_data()
    {
        QTest::addColumn<QStringList>("legendas");
        QTest::addColumn<QStringList>("marcadas");
        QTest::newRow("marks kept") << QStringList{u"&Luna"_s, u"&Glow"_s} << QStringList{u"&Luna"_s, u"&Glow"_s};
        // Both labels ask for A. The first keeps it, and the second takes the G that starts its
        // next word, not the q inside "Aqua".
        QTest::newRow("a taken mark moves to a free word")
            << QStringList{u"&Aqua"_s, u"&Aqua Graphite"_s} << QStringList{u"&Aqua"_s, u"Aqua &Graphite"_s};
        QTest::newRow("an own mark beats an earlier item without one")
            << QStringList{u"Aqua Graphite"_s, u"&Glow"_s} << QStringList{u"&Aqua Graphite"_s, u"&Glow"_s};
        // The first two labels use up a and b, so the third finds no free letter and loses its
        // mark.
        QTest::newRow("any free letter, then none")
            << QStringList{u"&ab"_s, u"&ba"_s, u"&ab"_s} << QStringList{u"&ab"_s, u"&ba"_s, u"ab"_s};
        QTest::newRow("a doubled ampersand is text") << QStringList{u"P&&D"_s} << QStringList{u"&P&&D"_s};
    }
    void teclasDeAcesso()
    {
        QFETCH(QStringList, legendas);
        QTEST(ComTeclasDeAcesso(legendas), "marcadas");
    }

    void recusaDaTarefa_data()
    {
        QTest::addColumn<int>("emAndamento");
        QTest::addColumn<int>("nova");
        QTest::addColumn<QString>("recusa");
        const QString download = u"\u26A0 Aguarde o término do download em andamento."_s;
        const QString catalogo = u"\u26A0 Aguarde o término da atualização do banco de dados."_s;
        const QString programa = u"\u26A0 Aguarde o término da atualização do programa."_s;
        for (const Tarefa nova : {Tarefa::AtualizandoCatalogo, Tarefa::Baixando, Tarefa::AtualizandoPrograma})
            QTest::addRow("idle, %d", int(nova)) << int(Tarefa::Nenhuma) << int(nova) << QString();
        // The refusal follows the task in progress, whatever the new one is, except for this pair,
        // which has its own wording.
        QTest::newRow("download in a download") << int(Tarefa::Baixando) << int(Tarefa::Baixando)
                                                << u"\u26A0 Já há um download em andamento. Aguarde o término para iniciar outro."_s;
        QTest::newRow("update in a download") << int(Tarefa::Baixando) << int(Tarefa::AtualizandoCatalogo) << download;
        QTest::newRow("self-update in a download") << int(Tarefa::Baixando) << int(Tarefa::AtualizandoPrograma) << download;
        QTest::newRow("download in an update") << int(Tarefa::AtualizandoCatalogo) << int(Tarefa::Baixando) << catalogo;
        QTest::newRow("self-update in an update") << int(Tarefa::AtualizandoCatalogo) << int(Tarefa::AtualizandoPrograma) << catalogo;
        QTest::newRow("download in a self-update") << int(Tarefa::AtualizandoPrograma) << int(Tarefa::Baixando) << programa;
    }
    void recusaDaTarefa()
    {
        QFETCH(int, emAndamento);
        QFETCH(int, nova);
        QTEST(RecusaDaTarefa(Tarefa(emAndamento), Tarefa(nova)), "recusa");
    }

    void modeloDeResultados()
    {
        const ListaDeArquivos catalogo = ListaDeEntradas({u"Bios-A15.bin;1"_s, u"Bios-X441.bin;2"_s, u"Esquemas-A15 rev2.pdf;3"_s});
        ModeloDeResultados modelo;
        // Attached before the first change, so that the resets or row signals of the calls below
        // are checked too.
        QAbstractItemModelTester verificador(&modelo, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(modelo.rowCount(), 0);
        modelo.Mostrar(catalogo, Pesquisar(catalogo, Consulta(u"a15")));
        QCOMPARE(Linhas(modelo), (QStringList{u"Bios-A15.bin"_s, u"Esquemas-A15 rev2.pdf"_s}));
        QVERIFY(!(modelo.flags(modelo.index(0, 0)) & Qt::ItemIsEditable));
        // Shown without a Limpar in between: the new hits must replace the old rows, not follow
        // them.
        modelo.Mostrar(catalogo, Pesquisar(catalogo, Consulta(u"x441")));
        QCOMPARE(Linhas(modelo), QStringList{u"Bios-X441.bin"_s});
        modelo.Limpar();
        QCOMPARE(modelo.rowCount(), 0);
        // An index past the catalogue shows nothing rather than reading past its end.
        modelo.Mostrar(catalogo, {2, 3});
        // Of three entries, 2 is the last index and 3 the first one past them; its row still
        // counts.
        QCOMPARE(Linhas(modelo), (QStringList{u"Esquemas-A15 rev2.pdf"_s, QString()}));
    }

    void preferenciaDeEstilo()
    {
        QTemporaryDir pasta;
        const PreferenciaDeEstilo estilo(Executavel(pasta.filePath(u"Tavolune"_s)));
        // Nothing has been written yet, and reading must give an empty style instead of failing.
        QVERIFY(estilo.Ler().isEmpty());
        estilo.Gravar(u"Carbon"_s);
        // Compared as bytes, which pins the section name and the CR LF line ends.
        QCOMPARE(Ler(pasta.filePath(u"Tavolune.ini"_s)), QByteArray("[Configuracoes]\r\nEstilo=Carbon\r\n"));
        QCOMPARE(estilo.Ler(), u"Carbon"_s);
    }
};

QTEST_GUILESS_MAIN(TestePrograma)
#include "tst_programa.moc"
