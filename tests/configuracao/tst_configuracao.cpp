/*
 * Checks, one environment variable per row, how CarregarConfiguracao turns the process environment
 * into a Configuracao. A row names the variable to set and the fields expected in the result; the
 * test clears the three variables, sets at most that one, loads and compares. The environment
 * belongs to the whole process, so a row relies on that clearing and not on what ran before it.
 */
#include "Configuracao.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TesteConfiguracao : public QObject
{
    Q_OBJECT

private slots:
    void variaveisDoAmbiente_data()
    {
        QTest::addColumn<QByteArray>("variavel");
        QTest::addColumn<QString>("valor"); // empty: unset
        QTest::addColumn<QString>("prefixo");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("ca");
        const QString padrao = QString::fromLatin1(PrefixoDownloadPadrao);
        const QString servidorPadrao = QStringLiteral(TAVOLUNE_SERVER_URL);
        QTest::newRow("nothing set") << QByteArray("TAVOLUNE_SERVER") << QString() << padrao << servidorPadrao << QString();
        // A base without its final slash gains one, so "/base" becomes "/base/"; the next row's
        // "/base/" stays as it is.
        QTest::newRow("server without /") << QByteArray("TAVOLUNE_SERVER") << u"https://127.0.0.1:8443/base"_s << padrao
                                          << u"https://127.0.0.1:8443/base/"_s << QString();
        QTest::newRow("server with /") << QByteArray("TAVOLUNE_SERVER") << u"https://127.0.0.1:8443/base/"_s << padrao
                                       << u"https://127.0.0.1:8443/base/"_s << QString();
        QTest::newRow("prefix taken as written") << QByteArray("TAVOLUNE_DOWNLOAD_PREFIX") << u"https://127.0.0.1:8443/uc/"_s
                                                 << u"https://127.0.0.1:8443/uc/"_s << servidorPadrao << QString();
        QTest::newRow("CA file") << QByteArray("TAVOLUNE_CA_FILE") << u"/tmp/ca.pem"_s << padrao << servidorPadrao << u"/tmp/ca.pem"_s;
    }
    void variaveisDoAmbiente()
    {
        QFETCH(QByteArray, variavel);
        QFETCH(QString, valor);
        // A value inherited from the shell or left by the previous row would otherwise reach a
        // field that this row expects at its default.
        for (const char *nome : {"TAVOLUNE_SERVER", "TAVOLUNE_DOWNLOAD_PREFIX", "TAVOLUNE_CA_FILE"})
            qunsetenv(nome);
        if (!valor.isEmpty())
            qputenv(variavel.constData(), valor.toUtf8());
        const Configuracao configuracao = CarregarConfiguracao();
        QTEST(configuracao.prefixoDownload, "prefixo");
        QTEST(configuracao.servidor, "servidor");
        QTEST(configuracao.arquivoCa, "ca");
        QCOMPARE(configuracao.caminhoExecutavel, QCoreApplication::applicationFilePath());
    }
};

QTEST_GUILESS_MAIN(TesteConfiguracao)
#include "tst_configuracao.moc"
