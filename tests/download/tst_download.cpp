#include "Download.h"
#include "PaginaDeCota.h"
#include "PaginaDoServidor.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TesteDownload : public QObject
{
    Q_OBJECT

private slots:
    // --- the pure parts ---------------------------------------------------

    void selecaoEDestino()
    {
        const QStringList catalogo{u"Bios-sem;"_s.left(8), u"Bios-Note.bin;1aaa"_s, u"Bios-NOTE.BIN;1bbb"_s};
        QCOMPARE(EncontrarLinhaDaSelecao(catalogo, u"BIOS-note.bin"), std::optional<qsizetype>(1));
        QCOMPARE(EncontrarLinhaDaSelecao(catalogo, u"Bios-sem"), std::nullopt);
        QCOMPARE(DividirSelecao(u"BoardViews-LA-E892P rev-2.brd"), (PartesDaSelecao{u"BoardViews"_s, u"LA-E892P rev-2.brd"_s}));
        QCOMPARE(DividirSelecao(u"semhifen.bin"), (PartesDaSelecao{u"Desconhecido"_s, u"semhifen.bin"_s}));
        QCOMPARE(CaminhoDeDestino(u"/opt/t/"_s, {u"Bios"_s, u"a.bin"_s}), u"/opt/t/Bios/a.bin"_s);
    }

    void nomesDeArquivo_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("aceito");
        for (const char16_t *ok :
             {u"A15.bin", u"Asus X441UA - Rev 2.0.bin", u"a..b", u"COM10", u"CONSOLE.bin", u"LPT0.txt", u"ação.pdf", u".oculto"})
            QTest::newRow(QStringView(ok).toString().toUtf8()) << QStringView(ok).toString() << true;
        for (const char16_t *nao : {u"",     u".",       u"..",  u"a/b",        u"a\\b", u"..\\..\\x", u"c:x",      u"a\tb",     u"a\x01",
                                    u"CON",  u"con.txt", u"Nul", u"AUX.tar.gz", u"PRN",  u"COM1",      u"lpt9.zip", u"NUL .txt", u"fim ",
                                    u"fim.", u"a<b",     u"a>b", u"a\"b",       u"a|b",  u"a?b",       u"a*b"})
            QTest::newRow(("refused " + QStringView(nao).toString().toUtf8()).constData()) << QStringView(nao).toString() << false;
    }
    void nomesDeArquivo()
    {
        QFETCH(QString, nome);
        QTEST(NomeDeArquivoAceito(nome), "aceito");
    }

    void identificadorCodificado_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("codificado");
        QTest::newRow("valid unchanged") << u"1lmLXLCTbudNEw8GDv-jFpDDqdfG_izgr"_s << u"1lmLXLCTbudNEw8GDv-jFpDDqdfG_izgr"_s;
        QTest::newRow("unreserved") << u"a.b~c"_s << u"a.b~c"_s;
        QTest::newRow("blanks ; & # =") << u" id;x&y=z#f "_s << u"%20id%3Bx%26y%3Dz%23f%20"_s;
        QTest::newRow("UTF-8") << u"ç"_s << u"%C3%A7"_s;
    }
    void identificadorCodificado()
    {
        QFETCH(QString, id);
        QTEST(CodificarIdentificador(id), "codificado");
    }

    void posicaoDoProgresso_data()
    {
        QTest::addColumn<qint64>("esperado");
        QTest::addColumn<qint64>("lidos");
        QTest::addColumn<int>("posicao");
        QTest::newRow("no length") << qint64(-1) << qint64(500) << 0;
        QTest::newRow("zero length") << qint64(0) << qint64(500) << 0;
        QTest::newRow("0.5 to even 0") << qint64(200) << qint64(1) << 0;
        QTest::newRow("1.5 to even 2") << qint64(200) << qint64(3) << 2;
        QTest::newRow("2.5 to even 2") << qint64(200) << qint64(5) << 2;
        QTest::newRow("whole") << qint64(1000) << qint64(1000) << 100;
        QTest::newRow("beyond, clamped") << qint64(100) << qint64(150) << 100;
        QTest::newRow("millions of percent") << qint64(1) << qint64(7) * 1024 * 1024 * 1024 << 100;
        QTest::newRow("negative read count") << qint64(100) << qint64(-5) << 0;
        QTest::newRow("64-bit counts") << qint64(8) * 1024 * 1024 * 1024 << qint64(6) * 1024 * 1024 * 1024 << 75;
        QTest::newRow("half") << qint64(1000) << qint64(500) << 50;
        QTest::newRow("more than announced fills the bar") << qint64(1000) << qint64(1500) << 100;
        QTest::newRow("no length, more than nothing") << qint64(-1) << qint64(1500) << 0;
    }
    void posicaoDoProgresso()
    {
        QFETCH(qint64, esperado);
        QFETCH(qint64, lidos);
        QTEST(PosicaoDoProgresso(esperado, lidos), "posicao");
    }

    void paginasDoServidor()
    {
        const QUrl base(u"https://drive.google.com/uc?export=download&id=X"_s);
        const PaginaDoServidor form2024 =
            AnalisarPagina(u"<form id=\"download-form\" action=\"https://drive.usercontent.google.com/download\" method=\"get\">"
                           "<input type=\"submit\" id=\"uc-download-link\" value=\"التنزيل على أيّ حال\"/>"
                           "<input type=\"hidden\" name=\"id\" value=\"X\"><input type=\"hidden\" name=\"export\" value=\"download\">"
                           "<input type=\"hidden\" name=\"confirm\" value=\"t\"><input type=\"hidden\" name=\"uuid\" value=\"u-1\">"
                           "<input type=\"hidden\" name=\"at\" value=\"AN_67v2X%3A1728940914781\"></form>"_s,
                           base);
        QCOMPARE(form2024.tipo, PaginaDoServidor::Tipo::Confirmacao);
        QCOMPARE(form2024.metodo, QByteArray("GET"));
        QCOMPARE(form2024.endereco.toString(QUrl::FullyEncoded),
                 u"https://drive.usercontent.google.com/download?id=X&export=download&confirm=t&uuid=u-1&at=AN_67v2X%253A1728940914781"_s);

        const PaginaDoServidor form2023 = AnalisarPagina(
            u"<form id=\"download-form\" action=\"https://drive.google.com/uc?id=X&amp;export=download&amp;confirm=t&amp;uuid=U\" "
            "method=\"post\"><input type=\"submit\" id=\"uc-download-link\" value=\"Download anyway\"/></form>"_s,
            base);
        QCOMPARE(form2023.metodo, QByteArray("POST"));
        QCOMPARE(form2023.endereco.toString(), u"https://drive.google.com/uc?id=X&export=download&confirm=t&uuid=U"_s);

        const PaginaDoServidor link = AnalisarPagina(
            u"<a id=\"uc-download-link\" class=\"goog-inline-block\" href=\"/uc?export=download&amp;confirm=Ab_1&amp;id=X\">Download anyway</a>"_s,
            base);
        QCOMPARE(link.metodo, QByteArray("GET"));
        QCOMPARE(link.endereco.toString(), u"https://drive.google.com/uc?export=download&confirm=Ab_1&id=X"_s);

        QCOMPARE(AnalisarPagina(QString::fromUtf8(PaginaDeCota), base).motivo, Cota());
        QCOMPARE(AnalisarPagina(u"<html>Sign in</html>"_s, QUrl(u"https://accounts.google.com/ServiceLogin?x"_s)).motivo,
                 u"o arquivo não está compartilhado publicamente (o servidor pede login)."_s);
        QCOMPARE(AnalisarPagina(u"<p class=\"uc-error-subcaption\">Ocorreu &quot;algo&quot;.</p>"_s, base).motivo, u"Ocorreu \"algo\"."_s);
        QCOMPARE(AnalisarPagina(u"<html>nada</html>"_s, base).tipo, PaginaDoServidor::Tipo::Recusa);
    }

    // What a refusal page says, its character references decoded.
    void textoDaPagina_data()
    {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QString>("lido");
        QTest::newRow("named") << u"&quot;a&quot; &amp; &lt;b&gt; &apos;c&apos;"_s << u"\"a\" & <b> 'c'"_s;
        QTest::newRow("decimal") << u"Don&#39;t &#233;"_s << u"Don't é"_s;
        QTest::newRow("hexadecimal, either x") << u"&#x27;&#X41;&#xe9;"_s << u"'Aé"_s;
        QTest::newRow("beyond the BMP") << u"&#128190; &#x1F4BE;"_s << u"\U0001F4BE \U0001F4BE"_s;
        QTest::newRow("one pass only") << u"&amp;#39;"_s << u"&#39;"_s;
        QTest::newRow("no such character kept") << u"&#0; &#x110000; &bogus;"_s << u"&#0; &#x110000; &bogus;"_s;
    }
    void textoDaPagina()
    {
        QFETCH(QString, escrito);
        const QString pagina = u"<p class=\"uc-error-subcaption\">"_s + escrito + u"</p>"_s;
        QTEST(AnalisarPagina(pagina, QUrl(u"https://drive.google.com/uc?id=X"_s)).motivo, "lido");
    }
};

QTEST_GUILESS_MAIN(TesteDownload)
#include "tst_download.moc"
