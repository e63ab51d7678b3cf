/*
 * Drives a real TForm1 against a local HTTPS host, with a recorder in place of the message boxes
 * and a clock whose timers fire when a test calls Tique. init puts the four list routes back
 * before each test; the test then changes routes if it needs to, builds its own window and
 * triggers menu actions or handlers. Building the window already runs a version check, so a test
 * that counts requests or boxes has to allow for it. An update finishes before trigger() returns,
 * which is why results are checked on the next line without waiting.
 */
#include "Catalogo.h"
#include "DialogsGravados.h"
#include "PrincipalDeTeste.h"
#include "UForme.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

Rota Lista(const QByteArray &corpo, int status = 200)
{
    return RotaCom("text/plain; charset=utf-8", corpo, status);
}

// Takes the file id from the program's own table, so the test follows a changed id. The text must
// equal the request target byte for byte, query included, because routes are set under it and
// recorded targets are compared with it.
QByteArray AlvoDaLista(int indice)
{
    return "/uc?export=download&id=" + TabelaDeCategorias()[indice].idDaListaArquivo.toLatin1();
}

// One body per category, in table order. Line ends vary: CRLF, LF, lone CR, then CRLF with an
// empty line and a line without a semicolon. The closing line end adds no entry but the empty line
// in the middle does, so the bodies give 2, 1, 2 and 3 files, 8 in total.
const QByteArray Corpos[4] = {
    "Asus X441UA.bin;1aaa\r\nDell-3583.bin;1bbb\r\n",
    "LA-E892P.brd;1ccc\n",
    "NOTE_A15_REV2.0.pdf;1ddd\rLEIAME.TXT;1eee\r",
    "Pacote ação.zip;1fff\r\n\r\nsem separador\r\n",
};

} // namespace

class TesteJanela : public QObject
{
    Q_OBJECT

    RelogioManual m_relogio;
    HostHttps m_host;
    QTemporaryDir m_pasta;

    // falha is the index of the list that answers with statusDaFalha. The default of -1 equals no
    // index, so all four answer 200.
    void DefinirListas(int falha = -1, int statusDaFalha = 404)
    {
        for (int i = 0; i < 4; ++i)
            m_host.Definir(AlvoDaLista(i), Lista(Corpos[i], i == falha ? statusDaFalha : 200));
    }

private slots:
    // Qt Test calls this before each test function. Without it, a redirect chain or a required
    // cookie set by one test would still answer in the next, and checks that compare the whole
    // request or sleep record would see older entries.
    void init()
    {
        m_host.LimparPedidos();
        m_relogio.dormidos.clear();
        DefinirListas();
    }

    void estadoAoIniciar()
    {
        // The window reports to this recorder for as long as it lives, so the recorder is declared
        // first and destroyed last.
        DialogsGravados dialogs;
        TForm1 janela(dialogs, m_relogio, ConfiguracaoDeTeste(m_host, m_pasta.path()));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.windowTitle(), u"Tavolune  Download(Bios, BoardViews, Esquemas e Compactados)"_s);
        QCOMPARE(janela.minimumSize(), janela.maximumSize());
        QVERIFY(!(janela.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(janela.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!janela.windowIcon().isNull());

        // nome is the Qt object name, which findChild looks up. texto is compared for push buttons
        // and menu actions; for the other widgets the empty value is just a filler.
        struct Esperado
        {
            const char *nome;
            QString texto;
            bool habilitado;
        };
        const QList<Esperado> controles = {
            {"edt1", {}, true},
            {"btn1", u"Pesquisar"_s, false},
            {"lst1", {}, true},
            {"pb1", {}, true},
            {"btn2", u"Baixar Arquivo Selecionado"_s, false},
        };
        for (const Esperado &e : controles) {
            auto *w = janela.findChild<QWidget *>(QLatin1String(e.nome));
            QVERIFY2(w, e.nome);
            QCOMPARE(w->isEnabled(), e.habilitado);
            if (auto *b = qobject_cast<QPushButton *>(w))
                QCOMPARE(b->text(), e.texto);
        }
        QVERIFY(janela.edt1->text().isEmpty());
        QCOMPARE(janela.pb1->value(), 0);
        QCOMPARE(janela.lst1->model()->rowCount(), 0);
        QCOMPARE(janela.edt1->nextInFocusChain(), janela.btn1);
        QCOMPARE(janela.btn1->nextInFocusChain(), janela.lst1);
        // focusWidget() is null while no window of the application is active, so the test
        // activates the window and waits before it asks for the focus.
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QCOMPARE(QApplication::focusWidget(), janela.edt1);
        QVERIFY(!janela.btn1->isDefault() && !janela.btn1->autoDefault());

        const QList<Esperado> menus = {
            {"Arquivos1", u"Arquivos"_s, true},
            {"AtualizarBD1", u"Atualizar BD"_s, true},
            {"ArquivosEncontrado1", u"Arquivos Encontrado"_s, false},
            {"Temas1", u"Temas"_s, true},
            {"Ajuda1", u"Ajuda"_s, true},
            {"VersoAtual2", u"Versão Atual"_s, true},
            {"AtualizarVerso1", u"Atualizar Versão "_s, false},
            {"About1", u"Autor"_s, true},
        };
        for (const Esperado &e : menus) {
            auto *acao = janela.findChild<QAction *>(QLatin1String(e.nome));
            QVERIFY2(acao, e.nome);
            QCOMPARE(QString(acao->text()).remove(u'&'), e.texto);
            QCOMPARE(acao->isEnabled(), e.habilitado);
        }
        QCOMPARE(m_relogio.Ligados(), QList<int>{500}); // armed by showing the window
        // Automatic access keys: one per item, distinct within each menu.
        for (const QList<QAction *> &itens : {janela.mm1->actions(), janela.Arquivos1->actions(), janela.Ajuda1->actions()}) {
            // A set drops duplicates: two items both marked on A, in either case, would leave it
            // one letter short of the item count and fail the comparison below.
            QSet<QChar> teclas;
            for (QAction *acao : itens) {
                const qsizetype marca = acao->text().indexOf(u'&');
                QVERIFY2(marca >= 0, qPrintable(acao->text()));
                teclas.insert(acao->text()[marca + 1].toLower());
            }
            QCOMPARE(teclas.size(), itens.size());
        }
    }

    void perguntaUmaVezPorExecucao()
    {
        DialogsGravados dialogs;
        dialogs.respostaPadrao = Resposta::Nao;
        TForm1 janela(dialogs, m_relogio, ConfiguracaoDeTeste(m_host, m_pasta.path()));
        QVERIFY(m_relogio.Ligados().isEmpty());
        janela.show();
        QCOMPARE(m_relogio.Ligados(), QList<int>{500});
        QVERIFY(dialogs.caixas.isEmpty());
        m_relogio.Tique();
        QCOMPARE(dialogs.caixas.size(), 1);
        QCOMPARE(dialogs.caixas[0].tipo, DialogsGravados::Tipo::Confirmacao);
        QCOMPARE(dialogs.Textos().first(),
                 u"Deseja atualizar o banco de dados agora?\r\n(Você também pode fazer isso manualmente depois)"_s);
        QCOMPARE(m_relogio.dormidos, QList<int>{1000}); // the pause before the question
        QVERIFY(m_relogio.Ligados().isEmpty());         // the first tick stopped the timer
        // A tick that was already queued when the timer stopped asks nothing.
        janela.tmr1Timer();
        QCOMPARE(dialogs.caixas.size(), 1);
        QCOMPARE(m_relogio.dormidos, QList<int>{1000});
        QVERIFY(janela.AtualizarBD1->isEnabled());
        // The version check may have left a request of its own, so the test rejects list targets
        // instead of expecting an empty record.
        for (const Pedido &p : m_host.Pedidos())
            QVERIFY2(!p.alvo.startsWith("/uc"), p.alvo.constData());
    }

    void simNaPerguntaAtualizaOCatalogo()
    {
        DialogsGravados dialogs;
        dialogs.respostas = {Resposta::Sim};
        TForm1 janela(dialogs, m_relogio, ConfiguracaoDeTeste(m_host, m_pasta.path()));
        janela.show();
        m_relogio.Tique();
        QCOMPARE(dialogs.Textos().size(), 2);
        QVERIFY(dialogs.Textos().last().endsWith(u"Total de 8 Arquivos"_s));
        QVERIFY(!janela.AtualizarBD1->isEnabled());
        QVERIFY(janela.btn1->isEnabled());
    }

    void atualizacaoComQuatroListas()
    {
        DialogsGravados dialogs;
        TForm1 janela(dialogs, m_relogio, ConfiguracaoDeTeste(m_host, m_pasta.path()));
        QList<int> progresso;
        // valueChanged fires when the value really changes, so the recorded list is the exact path
        // of the bar: 25 for each of the four lists, then back to 0.
        connect(janela.pb1, &QProgressBar::valueChanged, this, [&](int v) { progresso.append(v); });
        janela.AtualizarBD1->trigger();
        QCOMPARE(dialogs.Textos(),
                 QStringList{u"Bios: 2 Arquivos.\r\nBoardViews: 1 Arquivos.\r\nEsquemas: 2 Arquivos.\r\n"
                             u"Compactados: 3 Arquivos.\r\n\r\nTotal de 8 Arquivos"_s});
        // Each line gets its category and a hyphen in front. The empty line becomes the bare
        // prefix, and the line without a semicolon stays in the catalogue whole.
        QCOMPARE(janela.catalogo.ListaArquivos,
                 (QStringList{u"Bios-Asus X441UA.bin;1aaa"_s, u"Bios-Dell-3583.bin;1bbb"_s, u"BoardViews-LA-E892P.brd;1ccc"_s,
                              u"Esquemas-NOTE_A15_REV2.0.pdf;1ddd"_s, u"Esquemas-LEIAME.TXT;1eee"_s, u"Compactados-Pacote ação.zip;1fff"_s,
                              u"Compactados-"_s, u"Compactados-sem separador"_s}));
        QCOMPARE(progresso, (QList<int>{25, 50, 75, 100, 0}));
        QVERIFY(!janela.AtualizarBD1->isEnabled());
        QVERIFY(janela.btn1->isEnabled());
        QVERIFY(janela.ArquivosEncontrado1->isEnabled());
        QStringList alvos;
        for (const Pedido &p : m_host.Pedidos())
            alvos.append(QString::fromLatin1(p.alvo));
        QCOMPARE(alvos.filter(u"/uc?"_s),
                 (QStringList{QString::fromLatin1(AlvoDaLista(0)), QString::fromLatin1(AlvoDaLista(1)), QString::fromLatin1(AlvoDaLista(2)),
                              QString::fromLatin1(AlvoDaLista(3))}));
        // The summary item shows the same report again.
        janela.ArquivosEncontrado1->trigger();
        QCOMPARE(dialogs.Textos().last(), dialogs.Textos().first());
    }

    void falhaNaSegundaCategoriaSegueAdiante()
    {
        DefinirListas(1, 404);
        DialogsGravados dialogs;
        TForm1 janela(dialogs, m_relogio, ConfiguracaoDeTeste(m_host, m_pasta.path()));
        QList<int> progresso;
        QList<int> progressoNasCaixas;
        connect(janela.pb1, &QProgressBar::valueChanged, this, [&](int v) { progresso.append(v); });
        // Reads the bar at the moment a box opens. It shows 25 under the error, as only the first
        // list is in, and 0 under the report, so the bar is reset before the report appears.
        dialogs.aoMostrar = [&](const DialogsGravados::Caixa &) { progressoNasCaixas.append(janela.pb1->value()); };
        janela.AtualizarBD1->trigger();
        QCOMPARE(dialogs.Textos().size(), 2);
        QCOMPARE(dialogs.Textos()[0], u"Erro ao baixar ID 1GeVHzPt7b5E5moMow7JM7dD3rTYuTnvT: 404"_s);
        // A failed category gets no line of its own, not even with 0, and the total leaves it out:
        // 2 + 2 + 3 = 7.
        QCOMPARE(dialogs.Textos()[1],
                 u"Bios: 2 Arquivos.\r\nEsquemas: 2 Arquivos.\r\nCompactados: 3 Arquivos.\r\n\r\nTotal de 7 Arquivos"_s);
        // The value follows the category's position, not the number of successes: the third list
        // sets 75 although it is the second to arrive, and 50 never shows.
        QCOMPARE(progresso, (QList<int>{25, 75, 100, 0}));
        QCOMPARE(progressoNasCaixas, (QList<int>{25, 0}));
        QVERIFY(janela.btn1->isEnabled());
    }

    void redirecionamentos()
    {
        // Five redirects before the first list are followed; six before the second end the update.
        m_host.Definir("/lista-bios", Lista(Corpos[0]));
        m_host.DefinirCadeia(AlvoDaLista(0), 5, "/lista-bios");
        m_host.DefinirCadeia(AlvoDaLista(1), 6, "/lista-boardviews");
        DialogsGravados dialogs;
        TForm1 janela(dialogs, m_relogio, ConfiguracaoDeTeste(m_host, m_pasta.path()));
        QList<int> progresso;
        connect(janela.pb1, &QProgressBar::valueChanged, this, [&](int v) { progresso.append(v); });
        janela.AtualizarBD1->trigger();
        // Unlike a 404, which skips one category, this error ends the whole update: one box, no
        // report, and the bar falls from 25 to 0 without reaching the later lists.
        QCOMPARE(dialogs.caixas.size(), 1);
        QCOMPARE(dialogs.caixas[0].tipo, DialogsGravados::Tipo::Erro);
        QCOMPARE(dialogs.caixas[0].texto, u"Maximum number of redirections (5) exceeded."_s);
        QCOMPARE(progresso, (QList<int>{25, 0}));
        QCOMPARE(janela.catalogo.ListaArquivos, (QStringList{u"Bios-Asus X441UA.bin;1aaa"_s, u"Bios-Dell-3583.bin;1bbb"_s}));
        QVERIFY(!janela.AtualizarBD1->isEnabled());
        QVERIFY(!janela.btn1->isEnabled());
        QVERIFY(!janela.ArquivosEncontrado1->isEnabled());
    }

    void cookiesCompartilhadosEntreAsQuatroListas()
    {
        Rota primeira = Lista(Corpos[0]);
        primeira.cabecalhos.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("NID=xyz; Path=/")));
        m_host.Definir(AlvoDaLista(0), primeira);
        for (int i = 1; i < 4; ++i) {
            // The first answer sets the cookie and the other three routes demand it, so the total
            // of 8 is reached when one cookie store serves the whole update.
            Rota rota = Lista(Corpos[i]);
            rota.exigirCookie = "NID=xyz";
            m_host.Definir(AlvoDaLista(i), rota);
        }
        DialogsGravados dialogs;
        TForm1 janela(dialogs, m_relogio, ConfiguracaoDeTeste(m_host, m_pasta.path()));
        janela.AtualizarBD1->trigger();
        QCOMPARE(dialogs.Textos().size(), 1);
        QVERIFY(dialogs.Textos().first().endsWith(u"Total de 8 Arquivos"_s));
        // The first request of each update carries no cookie: a new update starts without any.
        janela.AtualizarBD1Click();
        QList<QByteArray> cookies;
        for (const Pedido &p : m_host.Pedidos()) {
            if (p.alvo.startsWith("/uc?"))
                cookies.append(p.Cabecalho("cookie"));
        }
        QCOMPARE(cookies, (QList<QByteArray>{"", "NID=xyz", "NID=xyz", "NID=xyz", "", "NID=xyz", "NID=xyz", "NID=xyz"}));
    }

    void certificadoInvalidoERecusado()
    {
        HostHttps falso(HostHttps::Certificado::AutoAssinado);
        DialogsGravados dialogs;
        TForm1 janela(dialogs, m_relogio, ConfiguracaoDeTeste(falso, m_pasta.path()));
        dialogs.caixas.clear(); // the version check's own message
        janela.AtualizarBD1->trigger();
        QCOMPARE(dialogs.caixas.size(), 1);
        QCOMPARE(dialogs.caixas[0].tipo, DialogsGravados::Tipo::Erro);
        QVERIFY2(dialogs.caixas[0].texto.startsWith(u"Falha na conexão segura com 127.0.0.1"_s), qPrintable(dialogs.caixas[0].texto));
        // The handshake fails before any HTTP is sent, so the host has seen no request, not even
        // from the version check.
        QVERIFY(falso.Pedidos().isEmpty());
    }

    void arquivoCaIlegivelNadaPede()
    {
        Configuracao configuracao = ConfiguracaoDeTeste(m_host, m_pasta.path());
        // No test creates this file, so it cannot be read. The boxes arrive in order: version
        // check at index 0, list update at 1, program update at 2.
        configuracao.arquivoCa = m_pasta.filePath(u"sem-ca.pem"_s);
        DialogsGravados dialogs;
        TForm1 janela(dialogs, m_relogio, configuracao);
        QCOMPARE(dialogs.caixas.size(), 1);
        QVERIFY2(dialogs.caixas[0].texto.startsWith(u"\u26A0 Erro ao verificar versão: "_s), qPrintable(dialogs.caixas[0].texto));
        janela.AtualizarBD1->trigger();
        QCOMPARE(dialogs.caixas.size(), 2);
        QCOMPARE(dialogs.caixas[1].tipo, DialogsGravados::Tipo::Erro);
        QVERIFY2(dialogs.caixas[1].texto.contains(configuracao.arquivoCa), qPrintable(dialogs.caixas[1].texto));
        QVERIFY(!janela.btn1->isEnabled());
        // Called directly since AtualizarVerso1 starts disabled, as estadoAoIniciar checks.
        janela.AtualizarVerso1Click();
        QCOMPARE(dialogs.caixas.size(), 3);
        QVERIFY2(dialogs.caixas[2].texto.startsWith(u"\u26A0 Erro ao baixar atualização: "_s), qPrintable(dialogs.caixas[2].texto));
        QVERIFY(m_host.Pedidos().isEmpty());
    }

    void aPerguntaEsperaOFimDeUmaAtualizacaoEmAndamento()
    {
        // An update started from the menu before the timer fired: a tick
        // inside it must not run a second update in the middle of it.
        DialogsGravados dialogs;
        dialogs.respostas = {Resposta::Sim};
        TForm1 janela(dialogs, m_relogio, ConfiguracaoDeTeste(m_host, m_pasta.path()));
        janela.show();
        // Starts at -1 so that a callback that never ran is told apart from one that saw 0 boxes.
        int caixasNoTique = -1;
        QTimer::singleShot(0, &janela, [&] {
            m_relogio.Tique(); // runs while the update handles events after its first list
            caixasNoTique = int(dialogs.caixas.size());
        });
        janela.AtualizarBD1->trigger();
        QCOMPARE(caixasNoTique, 0);
        QCOMPARE(dialogs.Textos().size(), 1);
        QVERIFY(dialogs.Textos()[0].endsWith(u"Total de 8 Arquivos"_s));
        QCOMPARE(m_relogio.Ligados(), QList<int>{500}); // still armed: it asks on the next tick
        m_relogio.Tique();
        QCOMPARE(dialogs.Textos().size(), 3);
        QCOMPARE(dialogs.caixas[1].tipo, DialogsGravados::Tipo::Confirmacao);
        QVERIFY(dialogs.Textos()[2].endsWith(u"Total de 8 Arquivos"_s));
        QCOMPARE(m_host.Pedidos().size() - 1, 8); // two whole updates, besides the version check
    }

    void sobre()
    {
        DialogsGravados dialogs;
        TForm1 janela(dialogs, m_relogio, ConfiguracaoDeTeste(m_host, m_pasta.path()));
        janela.About1->trigger();
        // Comparing the whole list also checks that nothing else was shown. In the escapes, U+200D
        // joins two emoji into one and U+FE0F asks for the coloured form.
        QCOMPARE(dialogs.Textos(),
                 QStringList{u"\U0001F6E0\uFE0F Software desenvolvido por Morvessa Assistência\r\n"
                             u"\U0001F468\u200D\U0001F4BB Programador: Ravelmo"_s});
    }
};

TAVOLUNE_TEST_MAIN(TesteJanela)
#include "tst_janela.moc"
