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
        QTest::addColumn<QString>("versao");
        QTest::addColumn<QString>("ca");
        const QString padrao = QString::fromLatin1(PrefixoDownloadPadrao);
        const QString versaoPadrao = QStringLiteral(TAVOLUNE_SERVER_URL "versao.json");
        QTest::newRow("nothing set") << QByteArray("TAVOLUNE_SERVER") << QString() << padrao << versaoPadrao << QString();
        QTest::newRow("server without /") << QByteArray("TAVOLUNE_SERVER") << u"https://127.0.0.1:8443/base"_s << padrao
                                          << u"https://127.0.0.1:8443/base/versao.json"_s << QString();
        QTest::newRow("server with /") << QByteArray("TAVOLUNE_SERVER") << u"https://127.0.0.1:8443/base/"_s << padrao
                                       << u"https://127.0.0.1:8443/base/versao.json"_s << QString();
        QTest::newRow("prefix taken as written") << QByteArray("TAVOLUNE_DOWNLOAD_PREFIX") << u"https://127.0.0.1:8443/uc/"_s
                                                 << u"https://127.0.0.1:8443/uc/"_s << versaoPadrao << QString();
        QTest::newRow("CA file") << QByteArray("TAVOLUNE_CA_FILE") << u"/tmp/ca.pem"_s << padrao << versaoPadrao << u"/tmp/ca.pem"_s;
    }
    void variaveisDoAmbiente()
    {
        QFETCH(QByteArray, variavel);
        QFETCH(QString, valor);
        for (const char *nome : {"TAVOLUNE_SERVER", "TAVOLUNE_DOWNLOAD_PREFIX", "TAVOLUNE_CA_FILE"})
            qunsetenv(nome);
        if (!valor.isEmpty())
            qputenv(variavel.constData(), valor.toUtf8());
        const Configuracao configuracao = CarregarConfiguracao();
        QTEST(configuracao.prefixoDownload, "prefixo");
        QTEST(configuracao.EnderecoVersao(), "versao");
        QTEST(configuracao.arquivoCa, "ca");
        QCOMPARE(configuracao.caminhoExecutavel, QCoreApplication::applicationFilePath());
    }
};

QTEST_GUILESS_MAIN(TesteConfiguracao)
#include "tst_configuracao.moc"
