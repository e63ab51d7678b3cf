/*
 * Checks reading and writing one value of an INI file, first on bytes in memory and then on disk.
 * ValorDoIni and IniComValor take the content itself, so each data row is a whole file with its
 * own line endings and odd bytes. The last test goes through GravarIni and LerIni in a temporary
 * folder, where a failed read gives an empty text and a failed write throws ErroPlataforma.
 */
#include "platform/Erro.h"
#include "platform/files/ArquivoIni.h"
#include "tests/support/ArquivosDeTeste.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TesteArquivoIni : public QObject
{
    Q_OBJECT

    static QString Ini(const QTemporaryDir &pasta) { return pasta.filePath(u"Tavolune.ini"_s); }

private slots:
    void lerValor_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("valor");
        // An empty result covers a missing file content, section or key as well as a key with
        // nothing after the equals sign; the caller cannot tell them apart.
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("plain") << QByteArray("[Configuracoes]\r\nEstilo=Carbon\r\n") << u"Carbon"_s;
        QTest::newRow("section and key in other case") << QByteArray("[CONFIGURACOES]\nestilo=Luna\n") << u"Luna"_s;
        // Blanks are dropped around the section name, the key and the value, but those inside
        // "Aqua Light Slate" stay.
        QTest::newRow("blanks around") << QByteArray("  [ Configuracoes ]  \n  Estilo  =  Aqua Light Slate  \n") << u"Aqua Light Slate"_s;
        // The mark must be skipped for the section to be found, and a lone carriage return also
        // ends a line.
        QTest::newRow("byte order mark, no final line break") << QByteArray("\xEF\xBB\xBF[Configuracoes]\rEstilo=Glow") << u"Glow"_s;
        QTest::newRow("the key in another section") << QByteArray("[Outra]\nEstilo=Carbon\n[Configuracoes]\nX=1\n") << QString();
        QTest::newRow("missing section") << QByteArray("[Outra]\nEstilo=Carbon\n") << QString();
        QTest::newRow("first of two") << QByteArray("[Configuracoes]\nEstilo=Luna\nEstilo=Glow\n") << u"Luna"_s;
        // Only the first section of that name is searched, so the Estilo=Y in the second one is
        // not found.
        QTest::newRow("section seen again later")
            << QByteArray("[Configuracoes]\nA=1\n[Outra]\nEstilo=X\n[Configuracoes]\nEstilo=Y\n") << QString();
        QTest::newRow("key that only starts alike") << QByteArray("[Configuracoes]\nEstilos=Glow\n") << QString();
        QTest::newRow("empty value") << QByteArray("[Configuracoes]\nEstilo=\n") << QString();
        QTest::newRow("UTF-8 value") << QByteArray("[Configuracoes]\nEstilo=Ação\n") << u"Ação"_s;
    }
    void lerValor()
    {
        QFETCH(QByteArray, conteudo);
        QTEST(ValorDoIni(conteudo, u"Configuracoes"_s, u"Estilo"_s), "valor");
    }

    void gravarValor_data()
    {
        QTest::addColumn<QByteArray>("antes");
        QTest::addColumn<QByteArray>("depois");
        // With no line ending to copy from the file, CRLF is used.
        QTest::newRow("empty file") << QByteArray() << QByteArray("[Configuracoes]\r\nEstilo=Carbon\r\n");
        // The entry's line is replaced whole: "  estilo = Luna  " loses its blanks and takes the
        // caller's spelling of the key, while the section header keeps its lower case.
        QTest::newRow("value replaced, the rest as it was")
            << QByteArray("; nota\r\n[Outra]\r\nNome = Ação ç\r\n\r\n[configuracoes]\r\n  estilo = Luna  \r\nX=1\r\n")
            << QByteArray("; nota\r\n[Outra]\r\nNome = Ação ç\r\n\r\n[configuracoes]\r\nEstilo=Carbon\r\nX=1\r\n");
        // The new key goes right after X=1, ahead of the blank line, so the gap between the
        // sections survives.
        QTest::newRow("key added after the section's last entry")
            << QByteArray("[Configuracoes]\nX=1\n\n[Outra]\nY=2\n") << QByteArray("[Configuracoes]\nX=1\nEstilo=Carbon\n\n[Outra]\nY=2\n");
        QTest::newRow("key added to a section without a final line break")
            << QByteArray("[Configuracoes]\r\nX=1") << QByteArray("[Configuracoes]\r\nX=1\r\nEstilo=Carbon\r\n");
        QTest::newRow("key added to an empty section")
            << QByteArray("[Configuracoes]\n[Outra]\n") << QByteArray("[Configuracoes]\nEstilo=Carbon\n[Outra]\n");
        // Y=2 first gets the line break it lacks, or the new header would be glued to it; the
        // breaks are LF, as in the rest of the file.
        QTest::newRow("section added, line endings of the file kept")
            << QByteArray("[Outra]\nY=2") << QByteArray("[Outra]\nY=2\n[Configuracoes]\nEstilo=Carbon\n");
        // The bytes E7 and E3 are not valid UTF-8 here; decoding the whole file to text and
        // encoding it again would change them.
        QTest::newRow("bytes that are not UTF-8 stay")
            << QByteArray("[Outra]\r\nNome=Acentua\xe7\xe3o\r\n")
            << QByteArray("[Outra]\r\nNome=Acentua\xe7\xe3o\r\n[Configuracoes]\r\nEstilo=Carbon\r\n");
        QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBF[Configuracoes]\nEstilo=Luna\n")
                                              << QByteArray("\xEF\xBB\xBF[Configuracoes]\nEstilo=Carbon\n");
    }
    void gravarValor()
    {
        QFETCH(QByteArray, antes);
        QTEST(IniComValor(antes, u"Configuracoes"_s, u"Estilo"_s, u"Carbon"_s), "depois");
    }

    void gravarArquivo()
    {
        QTemporaryDir pasta;
        const QString caminho = Ini(pasta);
        GravarIni(caminho, u"Configuracoes"_s, u"Estilo"_s, u"Luna"_s);
        QCOMPARE(Ler(caminho), QByteArray("[Configuracoes]\r\nEstilo=Luna\r\n"));
        QCOMPARE(LerIni(caminho, u"Configuracoes"_s, u"Estilo"_s), u"Luna"_s);
        QVERIFY(LerIni(pasta.filePath(u"falta.ini"_s), u"Configuracoes"_s, u"Estilo"_s).isEmpty());

        // A settings path that is a folder, or lies in a missing folder, cannot be written.
        for (const QString &impossivel : {pasta.filePath(u"pasta.ini"_s), pasta.filePath(u"falta/Tavolune.ini"_s)}) {
            // This makes the first path a folder. The parent of the second is never created, so
            // the write must fail and not create it.
            QDir().mkpath(pasta.filePath(u"pasta.ini"_s));
            QVERIFY(LerIni(impossivel, u"Configuracoes"_s, u"Estilo"_s).isEmpty());
            try {
                GravarIni(impossivel, u"Configuracoes"_s, u"Estilo"_s, u"Luna"_s);
                // Reached only when the write did not throw; QFAIL then leaves the test function.
                QFAIL("no error");
            } catch (const ErroPlataforma &erro) {
                QCOMPARE(erro.Mensagem(), u"Unable to write to "_s + QDir::toNativeSeparators(impossivel));
            }
        }
    }
};

// No window is involved, so the tests run without a GUI application or a display.
QTEST_GUILESS_MAIN(TesteArquivoIni)
#include "tst_arquivoini.moc"
