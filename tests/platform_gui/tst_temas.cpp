/*
 * Drives the theme manager and the main window together: themes are picked by name, from the menu
 * and from the ini file, and palette, style sheet, check marks, boxes and stored bytes are
 * compared. One manager serves the whole class and changes the look of the entire application, so
 * init goes back to the system look before each test row. Window tests build a Programa over a
 * temporary folder and then a TForm1 on it. Building these restores the stored look, and closing
 * the window writes it. Two tests read the theme resources directly.
 */
#include "app/BarraDeProgresso.h"
#include "app/Programa.h"
#include "app/UForme.h"
#include "download/Andamento.h"
#include "platform/Erro.h"
#include "platform/files/ArquivoIni.h"
#include "platform/os/InstanciaUnica.h"
#include "platform/os/Sistema.h"
#include "platform_gui/Temas.h"
#include "tests/support/ArquivosDeTeste.h"
#include "tests/support/BarraDeTarefasGravada.h"
#include "tests/support/Controle.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/Esperas.h"
#include "tests/support/ListaDeEntradas.h"
#include "tests/support/PrincipalDeTeste.h"

#include <QAction>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMetaEnum>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// In menu order and with the exact spelling. The first entry is the system look, which has neither
// a style sheet nor a resource file; tests about real themes therefore take mid(1), the other 15.
const QStringList NomesNaOrdem = {
    u"Windows"_s,
    u"Amakrits"_s,
    u"Aqua Light Slate"_s,
    u"Auric"_s,
    u"Tablet Dark"_s,
    u"Cobalt XEMedia"_s,
    u"Onyx Blue"_s,
    u"Aqua Graphite"_s,
    u"Carbon"_s,
    u"Charcoal Dark Slate"_s,
    u"Glow"_s,
    u"Windows10 Dark"_s,
    u"Luna"_s,
    u"Glossy"_s,
    u"Windows10 SlateGray"_s,
    u"Silver"_s,
};

// Returns a list, not one name, so that two checked items or none fail a comparison. The name
// comes from the tooltip, because the caption may carry an "&" at any letter.
QStringList Marcados(const TForm1 &janela)
{
    QStringList nomes;
    for (const QAction *item : Controle<QMenu>(janela, "Temas1")->actions()) {
        if (item->isChecked())
            nomes.append(item->toolTip());
    }
    return nomes;
}

// Finds a menu item by the theme's exact name, or returns nullptr if the menu has none.
QAction *Item(const TForm1 &janela, const QString &nome)
{
    for (QAction *item : Controle<QMenu>(janela, "Temas1")->actions()) {
        if (item->toolTip() == nome)
            return item;
    }
    return nullptr;
}

// Relative luminance as the web accessibility guidelines define it: each channel is made linear,
// then weighted by how bright the eye sees it. The weights add up to 1, so black gives 0 and white
// 1.
double Luminancia(const QColor &cor)
{
    const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(cor.redF()) + 0.7152 * canal(cor.greenF()) + 0.0722 * canal(cor.blueF());
}

// Contrast ratio from 1 for equal colours up to 21 for black on white: (1 + 0.05) / (0 + 0.05).
// The lighter colour goes on top, so the order of the arguments does not matter.
double Contraste(const QColor &a, const QColor &b)
{
    const double la = Luminancia(a);
    const double lb = Luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TesteTemas : public QObject
{
    Q_OBJECT

    HostHttps m_host;
    RelogioManual m_relogio;
    // The look the application started with, taken before any theme is applied.
    const QString m_estiloInicial = QApplication::style()->name();
    // Members are initialised in the order of their declaration, so the style name above is read
    // before the manager exists. Keep that order.
    GerenciadorDeTemas m_temas;
    InstanciaUnica m_instancia; // one lock for every window of the test program
    BarraDeTarefasGravada m_barraDeTarefas;
    // Filled in initTestCase, after the system look has been applied, and then used as the
    // reference for that look.
    QPalette m_paletaInicial;

    // Builds a program on the shared objects; only the boxes and the folder are its own. Two
    // programs made over the same folder stand for two starts of the application. The return value
    // is built in place, so Programa need not be movable.
    Programa ProgramaEm(Dialogs &dialogs, const QTemporaryDir &pasta)
    {
        return Programa(dialogs, m_relogio, m_temas, m_instancia, m_barraDeTarefas, ConfiguracaoDeTeste(m_host, pasta.path()));
    }

    QString Ini(const QTemporaryDir &pasta) const { return pasta.filePath(u"Tavolune.ini"_s); }

    // Every box of the style restore, in order.
    static QStringList ErrosDeEstilo(const DialogsGravados &dialogs) { return dialogs.Textos(DialogsGravados::Tipo::ErroComFechar); }

private slots:
    void initTestCase()
    {
        // The system look's palette: on Windows an offscreen start takes
        // Fusion's, not the native style's.
        QVERIFY(m_temas.Aplicar(u"Windows"_s));
        m_paletaInicial = QApplication::palette();
        // Closing a test's window must not end the test program.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // Runs before each data row too, so no row inherits the theme of the one before.
    void init() { QVERIFY(m_temas.Aplicar(u"Windows"_s)); }

    void nomesNaOrdemDoMenu()
    {
        QCOMPARE(m_temas.StyleNames(), NomesNaOrdem);
        QCOMPARE(m_temas.ActiveStyle(), u"Windows"_s);
    }

    // A name is matched whole and without regard to case. When it is refused, the system look set
    // by init stays active, which is why those rows expect "Windows".
    void escolherEstilo_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("aceito");
        QTest::addColumn<QString>("ativo");
        QTest::newRow("exact") << u"Carbon"_s << true << u"Carbon"_s;
        QTest::newRow("small letters") << u"carbon"_s << true << u"Carbon"_s;
        QTest::newRow("capitals, several words") << u"CHARCOAL DARK SLATE"_s << true << u"Charcoal Dark Slate"_s;
        QTest::newRow("the system look") << u"wINDOWS"_s << true << u"Windows"_s;
        QTest::newRow("unknown") << u"Nope"_s << false << u"Windows"_s;
        QTest::newRow("not trimmed") << u" Carbon"_s << false << u"Windows"_s;
        QTest::newRow("empty") << QString() << false << u"Windows"_s;
        // This is the start of two theme names and itself begins with a third, so matching by
        // prefix in either direction would show up here.
        QTest::newRow("a name's start") << u"Windows10"_s << false << u"Windows"_s;
        // The same in every locale: a Turkish one makes "I" a dotless ı and "i" a dotted İ.
        QTest::newRow("capital I") << u"WINDOWS10 DARK"_s << true << u"Windows10 Dark"_s;
        QTest::newRow("capital I, system look") << u"WINDOWS"_s << true << u"Windows"_s;
        QTest::newRow("dotless ı is no i") << u"w\u0131ndows10 dark"_s << false << u"Windows"_s;
        QTest::newRow("dotted İ is no I") << u"S\u0130LVER"_s << false << u"Windows"_s;
    }
    void escolherEstilo()
    {
        // Checks that the Turkish locale is really in effect. Without it the rows about "I" would
        // pass and prove nothing about that locale.
        if (qEnvironmentVariableIsSet("TAVOLUNE_LOCAL_TURCO")) // the run that proves the point
            QCOMPARE(QLocale::system().toLower(u"I"_s), u"\u0131"_s);
        QFETCH(QString, nome);
        QFETCH(bool, aceito);
        DialogsGravados dialogs;
        QCOMPARE(m_temas.AplicarOuAvisar(nome, dialogs), aceito);
        QTEST(m_temas.ActiveStyle(), "ativo");
        // The message quotes the name as it was given, with its case and blanks, not a corrected
        // form.
        if (aceito)
            QVERIFY(dialogs.caixas.isEmpty());
        else
            QCOMPARE(ErrosDeEstilo(dialogs), QStringList{u"Style '"_s + nome + u"' not found"_s});
        // Without a place for errors nothing is shown, and the answer is the same.
        QVERIFY(m_temas.Aplicar(u"Windows"_s));
        QCOMPARE(m_temas.Aplicar(nome), aceito);
    }

    void mesmoEstiloNaoMudaNada()
    {
        QVERIFY(m_temas.Aplicar(u"Glow"_s));
        const QStyle *estilo = QApplication::style();
        QVERIFY(m_temas.Aplicar(u"GLOW"_s));
        QCOMPARE(QApplication::style(), estilo); // a new style object each time one is applied
        // An unknown name leaves the active theme in place too.
        QVERIFY(!m_temas.Aplicar(u"Nope"_s));
        QCOMPARE(QApplication::style(), estilo);
        QCOMPARE(m_temas.ActiveStyle(), u"Glow"_s);
    }

    void sistemaVoltaComoEra()
    {
        // A theme goes on first, so that there is a style, a palette and a style sheet to take
        // back.
        QVERIFY(m_temas.Aplicar(u"Luna"_s));
        QVERIFY(m_temas.Aplicar(u"Windows"_s));
        // The platform's native style: on Windows that is not the one an
        // offscreen start picks; elsewhere, the one the application started with.
#ifdef _WIN32
        QCOMPARE(QApplication::style()->name(), u"windowsvista"_s);
#else
        QCOMPARE(QApplication::style()->name(), m_estiloInicial);
#endif
        QCOMPARE(QApplication::palette(), m_paletaInicial);
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    void cadaTemaCarregaEDifere()
    {
        // Index 0 holds the system look with its empty style sheet, so index i in both lists
        // belongs to NomesNaOrdem[i], which the messages rely on.
        QList<QPalette> paletas{m_paletaInicial};
        QStringList folhas{QString()};
        for (const QString &nome : NomesNaOrdem.mid(1)) {
            QVERIFY2(m_temas.Aplicar(nome), qPrintable(nome));
            QVERIFY2(!qApp->styleSheet().isEmpty(), qPrintable(nome));
            // Compares with every look before it, so each pair is met once: 1 + 2 + ... + 15 = 120
            // pairs.
            for (qsizetype i = 0; i < paletas.size(); ++i) {
                QVERIFY2(QApplication::palette() != paletas[i], qPrintable(nome + u" and "_s + NomesNaOrdem[i]));
                QVERIFY2(qApp->styleSheet() != folhas[i], qPrintable(nome + u" and "_s + NomesNaOrdem[i]));
            }
            paletas.append(QApplication::palette());
            folhas.append(qApp->styleSheet());
        }
    }

    // The style sheets take every colour from the palette and leave text
    // colours alone, so the palette's contrast is what the user sees.
    void folhasSoUsamAPaleta()
    {
        // Matches hex colours, colour functions, a text colour and anything with "font". The
        // lookbehind keeps "background-color:" allowed while a plain "color:" is caught.
        const QRegularExpression proibido(uR"(#[0-9a-fA-F]{3}|\b(rgba?|hsla?|hsva?)\s*\(|(?<![-\w])color\s*:|font)"_s);
        int folhas = 0;
        for (QDirIterator arquivos(u":/themes"_s, {u"*.qss"_s}); arquivos.hasNext();) {
            const QString caminho = arquivos.next();
            QString texto = QString::fromUtf8(Ler(caminho));
            texto.remove(QRegularExpression(uR"(/\*.*?\*/)"_s, QRegularExpression::DotMatchesEverythingOption));
            const QRegularExpressionMatch achado = proibido.match(texto);
            QVERIFY2(!achado.hasMatch(), qPrintable(caminho + u": "_s + achado.captured()));
            ++folhas;
        }
        // A missing resource folder would run the loop zero times and pass without this count.
        QCOMPARE(folhas, 15);
    }

    // A misspelt role or colour would quietly leave Qt's default in its place.
    void paletasSemErros()
    {
        const QMetaEnum papeis = QMetaEnum::fromType<QPalette::ColorRole>();
        QStringList nomes;
        for (QDirIterator arquivos(u":/themes"_s, {u"*.json"_s}); arquivos.hasNext();) {
            const QString caminho = arquivos.next();
            QJsonParseError erro;
            const QJsonObject tema = QJsonDocument::fromJson(Ler(caminho), &erro).object();
            QVERIFY2(erro.error == QJsonParseError::NoError, qPrintable(caminho + u": "_s + erro.errorString()));
            nomes.append(tema.value(u"nome"_s).toString());
            // Both groups have to be there: value() of a missing key turns into an empty object,
            // which the check below refuses.
            for (const QString &grupo : {u"paleta"_s, u"desabilitado"_s}) {
                const QJsonObject cores = tema.value(grupo).toObject();
                QVERIFY2(!cores.isEmpty(), qPrintable(caminho + u' ' + grupo));
                for (auto c = cores.begin(); c != cores.end(); ++c) {
                    bool papel = false;
                    // Only the flag matters: keyToValue clears it when the key names no colour
                    // role.
                    papeis.keyToValue(c.key().toLatin1().constData(), &papel);
                    QVERIFY2(papel, qPrintable(caminho + u": "_s + c.key()));
                    // A value that is not a string becomes an empty string here, which is no valid
                    // colour name either.
                    QVERIFY2(QColor::isValidColorName(c.value().toString()), qPrintable(caminho + u": "_s + c.key()));
                }
            }
        }
        // The directory is not walked in menu order, so both lists are sorted. Comparing them
        // whole finds a theme that is missing, doubled or misspelt.
        nomes.sort();
        QStringList esperados = NomesNaOrdem.mid(1);
        esperados.sort();
        QCOMPARE(nomes, esperados);
    }

    void contraste_data()
    {
        QTest::addColumn<QString>("nome");
        for (const QString &nome : NomesNaOrdem.mid(1))
            QTest::newRow(qPrintable(nome)) << nome;
    }
    void contraste()
    {
        QFETCH(QString, nome);
        QVERIFY(m_temas.Aplicar(nome));
        // The palette is taken from the application, so the test measures what the theme really
        // set and not what its file says.
        const QPalette p = QApplication::palette();
        using P = QPalette;
        // One text colour and the background it is drawn on; onde names the place in the failure
        // message.
        struct Par
        {
            const char *onde;
            P::ColorRole texto;
            P::ColorRole fundo;
        };
        // Button text also lies on the gradient stops and the pressed face,
        // menu-bar text on the window; Fusion draws menus on the base.
        const Par normais[] = {
            {"window text", P::WindowText, P::Window},
            {"edit and list text", P::Text, P::Base},
            {"button text", P::ButtonText, P::Button},
            {"button text, light stop", P::ButtonText, P::Light},
            {"button text, midlight stop", P::ButtonText, P::Midlight},
            {"button text, pressed", P::ButtonText, P::Mid},
            {"menu bar text", P::ButtonText, P::Window},
            {"selected row and menu item", P::HighlightedText, P::Highlight},
        };
        // Disabled text is meant to look weaker, so these pairs only have to reach 3:1, against
        // 4.5:1 for the others.
        const Par desabilitados[] = {
            {"disabled window text", P::WindowText, P::Window},
            {"disabled edit and menu text", P::Text, P::Base},
            {"disabled button text", P::ButtonText, P::Button},
            {"disabled menu bar text", P::ButtonText, P::Window},
        };
        // Collected instead of failing at the first one, so that a single run lists all weak pairs
        // of a theme.
        QStringList falhas;
        const auto medir = [&](P::ColorGroup grupo, const Par &par, double minimo) {
            const double c = Contraste(p.color(grupo, par.texto), p.color(grupo, par.fundo));
            // A ratio exactly at the minimum passes.
            if (c < minimo)
                falhas.append(QLatin1String(par.onde) + u" %1:1"_s.arg(c, 0, 'f', 2));
        };
        // Eight pairs in two groups and four disabled pairs make 20 measurements per theme.
        // Inactive counts as fully as Active, since a window in the background is still read.
        for (P::ColorGroup grupo : {P::Active, P::Inactive}) {
            for (const Par &par : normais)
                medir(grupo, par, 4.5);
        }
        for (const Par &par : desabilitados)
            medir(P::Disabled, par, 3.0);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u", "_s)));
    }

    void palavrasDaBarraLegiveis_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("largura"); // of the bar; 0 as the window lays it out
        for (const QString &nome : NomesNaOrdem) {
            QTest::newRow(qPrintable(nome)) << nome << 0;
            // Less room than the words need (a larger font does the same): they are shortened, never cut by the edges.
            QTest::newRow(qPrintable(nome + u", narrow bar"_s)) << nome << 240;
        }
    }
    // The download bar's longest words, drawn at half the bar: where they lie
    // on the filled part and where on the empty one, their ink keeps a
    // contrast of 4.5:1 with what is beneath it, and they fit inside the bar.
    void palavrasDaBarraLegiveis()
    {
        QFETCH(QString, nome);
        QFETCH(int, largura);
#ifdef _WIN32
        if (nome == u"Windows"_s)
            QSKIP("the native style draws its bar and words as Windows does");
#endif
        QTemporaryDir pasta;
        DialogsGravados dialogs;
        Programa programa = ProgramaEm(dialogs, pasta);
        TForm1 janela(programa);
        // Applied after the window is built, because building it restores a stored look and could
        // replace the theme under test.
        QVERIFY(m_temas.Aplicar(nome));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela, EsperaGenerosaMs));
        auto *barra = Controle<BarraDeProgresso>(janela, "pb1");
        // Resized only after the window is on screen, when the first layout is done and does not
        // undo the width.
        if (largura > 0)
            barra->resize(largura, barra->height());
        constexpr qint64 MiB = 1024 * 1024;
        // Both sizes lie just under 1 GiB: 1023.9 MiB, and 1023 MiB plus 1000 KiB, which is about
        // 1023.98 MiB.
        const QString palavras = TextoDaEspera(qint64(1023.9 * MiB), 1023 * MiB + 1000 * 1024, 16000);
        barra->Mostrar(50, {});
        // The same bar is grabbed without and then with words. Pixels that differ are the ink, and
        // the first picture tells what lies beneath them.
        const QImage sem = barra->grab().toImage();
        barra->Mostrar(50, palavras);
        const QImage com = barra->grab().toImage();
        barra->Mostrar(0, {});
        QCOMPARE(com.size(), sem.size());
        // At 50 the filled part ends in the middle. For a bar 240 wide that is 120: columns 0 to
        // 115 count as filled, 125 to 239 as empty, and those between are left out.
        const int meio = com.width() / 2;
        // Both start at 0, so a half without any ink fails the check instead of passing unseen.
        double cheia = 0, vazia = 0;
        int esquerda = com.width(), direita = -1;
        for (int y = 0; y < com.height(); ++y) {
            for (int x = 0; x < com.width(); ++x) {
                if (com.pixel(x, y) == sem.pixel(x, y))
                    continue;
                // The outermost columns that carry ink. In a bar 240 wide they have to stay within
                // 4 to 235.
                esquerda = std::min(esquerda, x);
                direita = std::max(direita, x);
                // The highest contrast in each half is what counts: smoothed glyph edges blend
                // into the background and would drag down a minimum or a mean.
                const double c = Contraste(com.pixelColor(x, y), sem.pixelColor(x, y));
                // A few pixels around the filled part's edge belong to neither.
                if (x < meio - 4)
                    cheia = std::max(cheia, c);
                else if (x > meio + 4)
                    vazia = std::max(vazia, c);
            }
        }
        QVERIFY2(cheia >= 4.5 && vazia >= 4.5, qPrintable(u"filled %1:1, empty %2:1"_s.arg(cheia, 0, 'f', 2).arg(vazia, 0, 'f', 2)));
        // Words cut by the bar's edges would touch its border.
        QVERIFY2(esquerda > 3 && direita < com.width() - 4, qPrintable(u"%1 to %2 of %3"_s.arg(esquerda).arg(direita).arg(com.width())));
    }

    void linhasDe15Pixels_data()
    {
        QTest::addColumn<QString>("nome");
        for (const QString &nome : NomesNaOrdem)
            QTest::newRow(qPrintable(nome)) << nome;
    }
    void linhasDe15Pixels()
    {
        QFETCH(QString, nome);
        QTemporaryDir pasta;
        DialogsGravados dialogs;
        Programa programa = ProgramaEm(dialogs, pasta);
        TForm1 janela(programa);
        QVERIFY(m_temas.Aplicar(nome));
        // The second name has a descender, a cedilla, an underscore and a capital with an accent,
        // so a row height that followed the letters would show.
        programa.catalogo.ListaArquivos = ListaDeEntradas({u"Bios-Asus X441UA.bin;1"_s, u"Bios-Asus gÇ_Ê.bin;2"_s});
        Controle<QLineEdit>(janela, "edt1")->setText(u"asus"_s);
        // The search button is enabled by hand, because click() on a disabled one would leave the
        // list empty.
        Controle<QPushButton>(janela, "btn1")->setEnabled(true);
        Controle<QPushButton>(janela, "btn1")->click();
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela, EsperaGenerosaMs));
        const QAbstractItemModel *modelo = Controle<QListView>(janela, "lst1")->model();
        QCOMPARE(modelo->rowCount(), 2);
        QCOMPARE(Controle<QListView>(janela, "lst1")->visualRect(modelo->index(0, 0)).height(), 15);
        // The second row starts exactly 15 pixels below the first, so there is no spacing between
        // rows either.
        QCOMPARE(Controle<QListView>(janela, "lst1")->visualRect(modelo->index(1, 0)).top(),
                 Controle<QListView>(janela, "lst1")->visualRect(modelo->index(0, 0)).top() + 15);
    }

    void primeiroInicioSemArquivo()
    {
        QTemporaryDir pasta;
        DialogsGravados dialogs;
        Programa programa = ProgramaEm(dialogs, pasta);
        TForm1 janela(programa);
        QVERIFY(dialogs.caixas.isEmpty());
        QCOMPARE(m_temas.ActiveStyle(), u"Windows"_s);
        // "&" and the name, unless an item above starts with the same letter:
        // then the menu picks another free letter, if there is one.
        QStringList legendas, dicas;
        // The shortcut letters met so far, in lower case; no two items may share one.
        QList<QChar> teclas;
        // The first letters met so far. "Amakrits" is the first with "a" and must read
        // "&Amakrits"; "Aqua Light Slate" comes after it and may have its "&" elsewhere or not at
        // all.
        QSet<QChar> iniciais;
        for (const QAction *item : Controle<QMenu>(janela, "Temas1")->actions()) {
            legendas.append(QString(item->text()).remove(u'&'));
            dicas.append(item->toolTip());
            const QChar inicial = item->toolTip().front().toLower();
            if (!iniciais.contains(inicial))
                QCOMPARE(item->text(), u'&' + item->toolTip());
            iniciais.insert(inicial);
            // -1 if the item has no shortcut, which is allowed when no letter was free.
            const qsizetype marca = item->text().indexOf(u'&');
            if (marca >= 0) {
                QVERIFY2(!teclas.contains(item->text()[marca + 1].toLower()), qPrintable(item->text()));
                teclas.append(item->text()[marca + 1].toLower());
            }
            QVERIFY(item->isCheckable());
        }
        // With the "&" taken out, the captions must give the plain names in menu order.
        QCOMPARE(legendas, NomesNaOrdem);
        QCOMPARE(dicas, NomesNaOrdem);
        QCOMPARE(Item(janela, u"Glow"_s)->text(), u"&Glow"_s);
        QCOMPARE(Marcados(janela), QStringList{u"Windows"_s});
        QVERIFY(!QFile::exists(Ini(pasta)));
        // Closing with the system look stores it; the next start shows nothing.
        janela.show();
        QVERIFY(janela.close());
        QCOMPARE(LerIni(Ini(pasta), u"Configuracoes"_s, u"Estilo"_s), u"Windows"_s);
        DialogsGravados outros;
        // A second program over the same folder acts as the next start and reads the file that the
        // close has just written.
        Programa daSegunda = ProgramaEm(outros, pasta);
        TForm1 segunda(daSegunda);
        QVERIFY(outros.caixas.isEmpty());
        QCOMPARE(Marcados(segunda), QStringList{u"Windows"_s});
    }

    void escolherCarbonFecharEReabrir()
    {
        QTemporaryDir pasta;
        {
            DialogsGravados dialogs;
            Programa programa = ProgramaEm(dialogs, pasta);
            TForm1 janela(programa);
            janela.show();
            Item(janela, u"Carbon"_s)->trigger();
            QCOMPARE(m_temas.ActiveStyle(), u"Carbon"_s);
            QCOMPARE(Marcados(janela), QStringList{u"Carbon"_s});
            QVERIFY(!QFile::exists(Ini(pasta))); // nothing is written before the close
            QVERIFY(janela.close());
            QVERIFY(dialogs.caixas.isEmpty());
        }
        // The whole file is compared by its bytes, including the CR LF line ends and the absence
        // of anything else.
        QCOMPARE(Ler(Ini(pasta)), QByteArray("[Configuracoes]\r\nEstilo=Carbon\r\n"));

        // Without this the manager would still have Carbon active, and the second start would pass
        // without reading the file.
        QVERIFY(m_temas.Aplicar(u"Windows"_s));
        DialogsGravados dialogs;
        Programa programa = ProgramaEm(dialogs, pasta);
        TForm1 janela(programa);
        QCOMPARE(m_temas.ActiveStyle(), u"Carbon"_s); // before the window is first shown
        QCOMPARE(Marcados(janela), QStringList{u"Carbon"_s});
        QVERIFY(dialogs.caixas.isEmpty());
    }

    void variasEscolhas()
    {
        QTemporaryDir pasta;
        DialogsGravados dialogs;
        Programa programa = ProgramaEm(dialogs, pasta);
        TForm1 janela(programa);
        // "Glow" comes twice: triggering a checkable item that is already checked could take its
        // mark away, yet it must stay marked. "Windows" in the middle goes back to the system
        // look, and the last name is the one stored.
        for (const QString &nome : {u"Luna"_s, u"Glow"_s, u"Glow"_s, u"Windows"_s, u"Windows10 SlateGray"_s}) {
            Item(janela, nome)->trigger();
            QCOMPARE(m_temas.ActiveStyle(), nome);
            QCOMPARE(Marcados(janela), QStringList{nome});
        }
        QVERIFY(dialogs.caixas.isEmpty());
        janela.close();
        QCOMPARE(LerIni(Ini(pasta), u"Configuracoes"_s, u"Estilo"_s), u"Windows10 SlateGray"_s);
    }

    void valorGuardado_data()
    {
        QTest::addColumn<QByteArray>("guardado");
        // How many error boxes the start shows. An empty value counts as no choice and shows none,
        // while an unknown name shows two.
        QTest::addColumn<int>("erros");
        QTest::addColumn<QString>("ativo");
        QTest::newRow("small letters") << QByteArray("carbon") << 0 << u"Carbon"_s;
        QTest::newRow("mixed case, several words") << QByteArray("CHARCOAL dark SLATE") << 0 << u"Charcoal Dark Slate"_s;
        QTest::newRow("the system look") << QByteArray("Windows") << 0 << u"Windows"_s;
        QTest::newRow("empty") << QByteArray() << 0 << u"Windows"_s;
        QTest::newRow("no theme of that name, once per restore") << QByteArray("Nope") << 2 << u"Windows"_s;
    }
    // The look is restored before the window first shows; the next close
    // stores the name as the theme spells it.
    void valorGuardado()
    {
        QFETCH(QByteArray, guardado);
        QFETCH(int, erros);
        QFETCH(QString, ativo);
        QTemporaryDir pasta;
        Gravar(Ini(pasta), "[Configuracoes]\r\nEstilo=" + guardado + "\r\n");
        DialogsGravados dialogs;
        bool janelaVisivel = false;
        // Runs as a box is recorded and notes whether any window is visible at that moment. Once
        // true, the flag stays true.
        dialogs.aoMostrar = [&](const DialogsGravados::Caixa &) {
            for (const QWidget *w : QApplication::topLevelWidgets())
                janelaVisivel = janelaVisivel || w->isVisible();
        };
        Programa programa = ProgramaEm(dialogs, pasta);
        TForm1 janela(programa);
        const QString erro = u"Style '"_s + QString::fromUtf8(guardado) + u"' not found"_s;
        // Textos without a type covers all the boxes, so this also excludes boxes of another kind.
        // With erros at 0 the expected list is empty.
        QCOMPARE(dialogs.Textos(), QStringList(erros, erro));
        QCOMPARE(ErrosDeEstilo(dialogs).size(), erros);
        QVERIFY(!janelaVisivel);
        QCOMPARE(m_temas.ActiveStyle(), ativo);
        QCOMPARE(Marcados(janela), QStringList{ativo});
        janela.close();
        // "carbon" is stored as "Carbon", and "Nope" is replaced by "Windows", the look that is
        // active in its place.
        QCOMPARE(Ler(Ini(pasta)), "[Configuracoes]\r\nEstilo=" + ativo.toUtf8() + "\r\n");
    }

    void outrasSecoesSobrevivemAoFechar()
    {
        QTemporaryDir pasta;
        // Holds what a rewrite could easily lose: a comment, blanks around "=", an empty line,
        // letters beyond ASCII, keys on both sides of Estilo, and the byte 0xFF, which is not
        // valid UTF-8.
        const QByteArray antes = "; feito à mão\r\n[Janela]\r\nTítulo=Ação — ü\r\nX = 1\r\n\r\n"
                                 "[Configuracoes]\r\nOutra=sim\r\nEstilo=Luna\r\nDepois=2\r\n[Fim]\r\nZ=\xff\r\n";
        Gravar(Ini(pasta), antes);
        DialogsGravados dialogs;
        Programa programa = ProgramaEm(dialogs, pasta);
        TForm1 janela(programa);
        QCOMPARE(m_temas.ActiveStyle(), u"Luna"_s);
        Item(janela, u"Auric"_s)->trigger();
        janela.close();
        // Apart from the one value, each byte must stay as it was and where it was.
        QCOMPARE(Ler(Ini(pasta)), QByteArray(antes).replace("Estilo=Luna", "Estilo=Auric"));
    }

    // The program's own end (the terminate request) stores no look.
    void fimPedidoPeloProgramaNaoGrava()
    {
        QTemporaryDir pasta;
        Gravar(Ini(pasta), "[Configuracoes]\r\nEstilo=Luna\r\n");
        DialogsGravados dialogs;
        Programa programa = ProgramaEm(dialogs, pasta);
        TForm1 janela(programa);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela, EsperaGenerosaMs));
        // Glow becomes active but Luna is in the file, so a look stored on this way out would be
        // noticed.
        Item(janela, u"Glow"_s)->trigger();
        // The request is only heard by a running main loop.
        QTimer::singleShot(0, qApp, &SolicitarFimDaAplicacao);
        // If the request goes unheard, this ends the loop with 1 and the comparison below fails
        // instead of the test hanging.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(Ler(Ini(pasta)), QByteArray("[Configuracoes]\r\nEstilo=Luna\r\n"));
        QVERIFY(dialogs.caixas.isEmpty());
    }

    void arquivoQueNaoPodeSerGravadoNaoImpedeOFechamento()
    {
        QTemporaryDir pasta;
        // Opening a folder as a file for writing fails on any system and for any user, which a
        // read-only file does not guarantee.
        QVERIFY(QDir().mkpath(Ini(pasta))); // a folder where the file should be
        DialogsGravados dialogs;
        Programa programa = ProgramaEm(dialogs, pasta);
        TForm1 janela(programa);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela, EsperaGenerosaMs));
        Item(janela, u"Silver"_s)->trigger();
        QVERIFY(janela.close());
        QVERIFY(!janela.isVisible());
        // One box in the whole run: neither the start nor the choice of a theme complains, only
        // the close. The path appears with the separators of the platform.
        QCOMPARE(dialogs.caixas,
                 (QList<DialogsGravados::Caixa>{
                     {DialogsGravados::Tipo::Erro, u"Unable to write to "_s + QDir::toNativeSeparators(Ini(pasta)) + u'.'}}));
    }

    // Qt's own options would pick the platform or the look; the program
    // hands Qt nothing but its name. An unknown platform would stop it at
    // once, before its first request.
    void opcoesDaLinhaDeComandoNaoChegamAoQt()
    {
#ifdef _WIN32
        QSKIP("this test program holds the single-instance mutex, whose name is fixed on Windows");
#endif
        QTemporaryDir pasta;
        const QString programa = pasta.filePath(u"Tavolune"_s);
        // Runs a copy in an empty folder, so no Tavolune.ini lies beside the program. QFile::copy
        // keeps the permissions, so the copy can be executed.
        QVERIFY(QFile::copy(QStringLiteral(TAVOLUNE_EXECUTAVEL), programa));
        QTemporaryDir trava;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // Gives the child a runtime folder of its own, away from the lock that m_instancia holds
        // in this process.
        ambiente.insert(u"XDG_RUNTIME_DIR"_s, trava.path());
        ambiente.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // Sends the child to the local test host, under a base path that the expected request
        // below contains.
        ambiente.insert(u"TAVOLUNE_SERVER"_s, m_host.Url(u"/tavolune/"_s));
        ambiente.insert(u"TAVOLUNE_CA_FILE"_s, HostHttps::ArquivoCa());
        // Drops earlier requests, so the first one on the list afterwards is the child's.
        m_host.LimparPedidos();
        QProcess processo;
        processo.setProcessEnvironment(ambiente);
        processo.start(programa, {u"-platform"_s, u"nenhuma"_s, u"-style"_s, u"nenhum"_s, u"-reverse"_s});
        QVERIFY(processo.waitForStarted(EsperaGenerosaMs));
        // Ends on the first request or as soon as the child stops, so an early exit does not use
        // up the whole timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!m_host.Pedidos().isEmpty() || processo.state() == QProcess::NotRunning, EsperaGenerosaMs);
        // Noted before kill(), after which the process would be stopped in either case.
        const bool rodando = processo.state() == QProcess::Running;
        processo.kill();
        processo.waitForFinished(EsperaGenerosaMs);
        // Checked before the list is used: a child that stopped early may have sent nothing, and
        // first() needs an entry. Its error output then serves as the message.
        QVERIFY2(rodando, processo.readAllStandardError().constData());
        QCOMPARE(m_host.Pedidos().first().alvo, QByteArray("/tavolune/versao.json"));
    }
};

TAVOLUNE_TEST_MAIN(TesteTemas)
#include "tst_temas.moc"
