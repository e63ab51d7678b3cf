/*
 * Opens the real message boxes and checks what the user would see and what the calls answer. Such
 * a call blocks until its box is closed, so each of these tests first puts a QuandoAbrir in scope.
 * Its timer fires inside the box's own event loop, copies title, text, icon or buttons into locals
 * of the test and presses a button or key. Only when the call has returned are the locals
 * compared. The rule for the full stop is tested without a box, and ExecutarTratado with
 * exceptions thrown on purpose.
 */
#include "platform/Erro.h"
#include "platform_gui/DialogsDaTela.h"
#include "tests/support/PrincipalDeTeste.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Runs `acao` on the message box once it is open, for as long as it is in
// scope. A box that the action leaves open is closed and fails the test, and
// a box that never opens leaves the call to return: either way a fault fails
// at once instead of waiting on a box that nobody answers.
class QuandoAbrir final
{
public:
    // Has to be a named local made before the blocking call: a temporary would be destroyed, and
    // its timer with it, before the box opens.
    explicit QuandoAbrir(std::function<void(QMessageBox &)> acao) : m_acao(std::move(acao))
    {
        // Polled, not once: the box opens inside the call, whenever its event loop starts.
        m_vigia.setInterval(5);
        // Capturing this is sound because the timer is a member: it dies with the object, and a
        // QTimer cannot be copied or moved, so neither can the object.
        QObject::connect(&m_vigia, &QTimer::timeout, [this] { Vigiar(); });
        m_vigia.start();
    }

private:
    void Vigiar()
    {
        // Null while no modal widget is open or while it is something other than a message box.
        // The timer then simply tries again 5 ms later.
        auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!caixa)
            return;
        // Stopped before the action, which may itself process events: another tick would run the
        // action a second time.
        m_vigia.stop();
        m_acao(*caixa);
        // Clicking a button hides the box and asks its event loop to end, but that loop cannot
        // return before this slot does, so the pointer is still valid here.
        if (caixa->isVisible()) {
            // done(-1) ends the box without a button. QFAIL records the failure and returns from
            // this slot only, so the test goes on to its own comparisons.
            caixa->done(-1);
            QFAIL("the box was still open after the action");
        }
    }

    std::function<void(QMessageBox &)> m_acao;
    QTimer m_vigia;
};

// Finds a button by its full caption, with the "&" of its shortcut, as in "&Yes". Returns nullptr
// when no caption matches exactly.
QPushButton *Botao(QMessageBox &caixa, const QString &texto)
{
    for (QAbstractButton *b : caixa.buttons()) {
        if (b->text() == texto)
            return qobject_cast<QPushButton *>(b);
    }
    return nullptr;
}

} // namespace

class TesteDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<Dialogs> m_dialogs = CriarDialogsDaTela(u"Tavolune"_s);

private slots:
    void caixasComTitulo_data()
    {
        QTest::addColumn<bool>("erro");
        QTest::addColumn<int>("icone");
        QTest::newRow("information") << false << int(QMessageBox::NoIcon);
        QTest::newRow("error") << true << int(QMessageBox::Critical);
    }
    void caixasComTitulo()
    {
        QFETCH(bool, erro);
        QString titulo, texto;
        // No icon has the value -1, while NoIcon is 0: if the box never opened, the information
        // row would otherwise pass on this value.
        int icone = -1;
        const QuandoAbrir vigia([&](QMessageBox &caixa) {
            titulo = caixa.windowTitle();
            texto = caixa.text();
            icone = caixa.icon();
            caixa.button(QMessageBox::Ok)->click();
        });
        // The line break goes in as CR LF and is expected back as a single LF in the box.
        const QString mensagem = u"linha 1\r\nlinha 2"_s;
        if (erro)
            m_dialogs->MostrarErro(mensagem);
        else
            m_dialogs->Informar(mensagem);
        QCOMPARE(titulo, u"Tavolune"_s);
        QCOMPARE(texto, u"linha 1\nlinha 2"_s);
        QTEST(icone, "icone");
    }

    // A catalogue name is shown as written, never read as markup.
    void textoSemMarcacao_data()
    {
        QTest::addColumn<int>("caixa");
        // The number selects the call in the switch of the test.
        QTest::newRow("information") << 0;
        QTest::newRow("confirmation") << 1;
        QTest::newRow("error") << 2;
        QTest::newRow("error with Close") << 3;
    }
    void textoSemMarcacao()
    {
        QFETCH(int, caixa);
        const QString nome = u"Bios-<b>placa</b> rev."_s;
        QString texto;
        // Starts at a value other than the expected one, so that a box which never opened fails
        // the check.
        Qt::TextFormat formato = Qt::AutoText;
        const QuandoAbrir vigia([&](QMessageBox &aberta) {
            texto = aberta.text();
            formato = aberta.textFormat();
            // Any button will do to end the box, since the answer of Confirmar is not looked at
            // here.
            aberta.buttons().first()->click();
        });
        switch (caixa) {
        case 0: m_dialogs->Informar(nome); break;
        case 1: m_dialogs->Confirmar(nome); break;
        case 2: m_dialogs->MostrarErro(nome); break;
        default: m_dialogs->MostrarErroComFechar(nome); break;
        }
        QCOMPARE(texto, nome);
        QCOMPARE(formato, Qt::PlainText);
    }

    void confirmacao_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<int>("resposta");
        QTest::newRow("Yes") << u"sim"_s << int(Resposta::Sim);
        QTest::newRow("No") << u"nao"_s << int(Resposta::Nao);
        // Enter and Esc are sent to the box, not to a button: the dialog itself turns Enter into
        // its default button and Esc into its escape button.
        QTest::newRow("Enter takes the default") << u"enter"_s << int(Resposta::Sim);
        QTest::newRow("Esc is the No button here") << u"esc"_s << int(Resposta::Nao);
    }
    void confirmacao()
    {
        QFETCH(QString, acao);
        QString titulo;
        bool simEPadrao = false;
        const QuandoAbrir vigia([&](QMessageBox &caixa) {
            titulo = caixa.windowTitle();
            // Read while the box is open, because its buttons are gone once the call has returned.
            // The check itself waits until then.
            simEPadrao = caixa.defaultButton() == Botao(caixa, u"&Yes"_s);
            if (acao == u"sim")
                Botao(caixa, u"&Yes"_s)->click();
            else if (acao == u"nao")
                Botao(caixa, u"&No"_s)->click();
            else
                QTest::keyClick(&caixa, acao == u"enter" ? Qt::Key_Return : Qt::Key_Escape);
        });
        QTEST(int(m_dialogs->Confirmar(u"Deseja?"_s)), "resposta");
        QCOMPARE(titulo, u"Confirm"_s);
        QVERIFY(simEPadrao);
    }

    void erroComUmBotaoFechar_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::newRow("Close") << false;
        QTest::newRow("Esc") << true;
    }
    void erroComUmBotaoFechar()
    {
        QFETCH(bool, esc);
        QString titulo, texto;
        QStringList botoes;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        const QuandoAbrir vigia([&](QMessageBox &caixa) {
            titulo = caixa.windowTitle();
            texto = caixa.text();
            icone = caixa.icon();
            // Collecting all the captions lets the comparison below prove that "&Close" is the one
            // button, not just one among several.
            for (QAbstractButton *b : caixa.buttons())
                botoes.append(b->text());
            if (esc)
                QTest::keyClick(&caixa, Qt::Key_Escape);
            else
                Botao(caixa, u"&Close"_s)->click();
        });
        m_dialogs->MostrarErroComFechar(u"Style 'Nope' not found"_s);
        QCOMPARE(titulo, u"Tavolune"_s);
        QCOMPARE(texto, u"Style 'Nope' not found"_s);
        QCOMPARE(icone, QMessageBox::Critical);
        QCOMPARE(botoes, QStringList{u"&Close"_s});
    }

    void erroComPontoFinal_data()
    {
        // The last character decides. "!" is U+0021, below the full stop at U+002E, and gets
        // nothing added; "4" is U+0034, above it, and gets one. An empty message stays empty
        // instead of becoming a lone full stop.
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("texto");
        QTest::newRow("letter") << u"Falha na conexão"_s << u"Falha na conexão."_s;
        QTest::newRow("full stop") << u"Pronto."_s << u"Pronto."_s;
        QTest::newRow("below the full stop") << u"Atenção!"_s << u"Atenção!"_s;
        QTest::newRow("digit") << u"Erro 404"_s << u"Erro 404."_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void erroComPontoFinal()
    {
        QFETCH(QString, mensagem);
        QTEST(TextoDaCaixaDeErro(mensagem), "texto");
    }

    void tratadorMostraOErroEContinua_data()
    {
        QTest::addColumn<int>("erro");
        QTest::addColumn<QString>("texto");
        QTest::newRow("platform error") << 0 << u"Invalid encoding name."_s;
        QTest::newRow("standard exception") << 1 << u"std::bad_alloc."_s;
        QTest::newRow("anything else") << 2 << u"Erro inesperado."_s;
    }
    void tratadorMostraOErroEContinua()
    {
        QFETCH(int, erro);
        QString titulo, texto;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        const QuandoAbrir vigia([&](QMessageBox &caixa) {
            titulo = caixa.windowTitle();
            texto = caixa.text();
            icone = caixa.icon();
            caixa.button(QMessageBox::Ok)->click();
        });
        // Throws one of three kinds: the program's own error, a standard exception, and an int
        // that no handler for std::exception would catch. Reaching the comparisons below shows
        // that the exception did not leave ExecutarTratado. The expected texts end in the full
        // stop that the error box adds.
        ExecutarTratado(*m_dialogs, [erro] {
            if (erro == 0)
                throw ErroPlataforma(u"Invalid encoding name"_s);
            if (erro == 1)
                throw std::bad_alloc();
            throw 42;
        });
        QTEST(texto, "texto");
        QCOMPARE(titulo, u"Tavolune"_s);
        QCOMPARE(icone, QMessageBox::Critical);
    }
};

TAVOLUNE_TEST_MAIN(TesteDialogs)
#include "tst_dialogs.moc"
