/*
 * Table-driven checks of CorpoComoTexto: each row gives raw body bytes and a Content-Type, and the
 * test expects either the decoded text or an ErroPlataforma with an exact message. One column
 * holds both, and the falha flag tells which.
 */
#include "platform/Erro.h"
#include "platform/net/ClienteHttp.h"

#include <QtTest>

// A response body read as text: the charset the Content-Type names, a mark
// skipped, strict decoding.
class TesteTexto : public QObject
{
    Q_OBJECT

private slots:
    void decodificacao_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("texto"); // or the error's message
        QTest::addColumn<bool>("falha");
        QTest::newRow("no charset is UTF-8") << QByteArray("a\xc3\xa7\xc3\xa3o") << QByteArray("text/plain") << QStringLiteral("ação")
                                             << false;
        // The literal is split because a hex escape takes every hex digit after it: joined, \xbf
        // would swallow the B of Bios.
        QTest::newRow("BOM skipped") << QByteArray("\xef\xbb\xbf"
                                                   "Bios;1")
                                     << QByteArray("text/plain; charset=UTF-8") << QStringLiteral("Bios;1") << false;
        QTest::newRow("quoted charset, any case")
            << QByteArray("\xc3\xa9") << QByteArray("text/plain; Charset=\"uTf-8\"") << QStringLiteral("é") << false;
        QTest::newRow("Latin-1") << QByteArray("a\xe7\xe3o") << QByteArray("text/plain; charset=ISO-8859-1") << QStringLiteral("ação")
                                 << false;
        // Bytes 0x93 and 0x94 are curly quotes here but control characters in ISO-8859-1, so this
        // row tells the two charsets apart.
        QTest::newRow("windows-1252") << QByteArray("\x93x\x94") << QByteArray("text/plain;charset=windows-1252")
                                      << QStringLiteral("\u201cx\u201d") << false;
        QTest::newRow("empty body") << QByteArray() << QByteArray() << QString() << false;
        // 0xFF never occurs in UTF-8; the valid "ok" before it must not come back as a partial
        // result.
        QTest::newRow("malformed UTF-8") << QByteArray("ok\xff") << QByteArray("text/plain")
                                         << QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page")
                                         << true;
        // 0xC3 opens a two-byte sequence whose second byte is absent. The empty Content-Type also
        // takes the UTF-8 path.
        QTest::newRow("UTF-8 cut inside a character")
            << QByteArray("ok\xc3") << QByteArray()
            << QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page") << true;
        // The body is plain ASCII, so only the charset name can cause the failure.
        QTest::newRow("unknown charset") << QByteArray("x") << QByteArray("text/plain; charset=klingon-8")
                                         << QStringLiteral("Invalid encoding name") << true;
    }
    void decodificacao()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, texto);
        QFETCH(bool, falha);
        try {
            const QString obtido = CorpoComoTexto(corpo, contentType);
            // Reached only when nothing was thrown, so a row that expects an error fails here.
            QVERIFY2(!falha, "decoding should have failed");
            QCOMPARE(obtido, texto);
        } catch (const ErroPlataforma &erro) {
            QVERIFY2(falha, qPrintable(erro.Mensagem()));
            QCOMPARE(erro.Mensagem(), texto);
        }
    }
};

QTEST_GUILESS_MAIN(TesteTexto)
#include "tst_texto.moc"
