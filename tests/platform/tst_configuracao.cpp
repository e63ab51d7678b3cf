/*
 * Checks how the program's settings come about, in two table-driven tests. One clears four
 * environment variables, sets at most one of them, loads the settings and compares the whole
 * record with the built-in values in which a single field was swapped. The other splits a program
 * path into folder and name. Padrao supplies the expected record, and toString lets a failed
 * comparison print it in full.
 */
#include "platform/Configuracao.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The built-in values, as a start with nothing set gives them.
Configuracao Padrao()
{
    // Fields not assigned below, such as arquivoCa and tempoLimiteMs, keep the defaults that
    // Configuracao gives them.
    Configuracao c;
    c.prefixoDownload = QString::fromLatin1(PrefixoDownloadPadrao);
    c.servidor = QStringLiteral(TAVOLUNE_SERVER_URL);
    c.chavePublicaAtualizacao = QStringLiteral(TAVOLUNE_UPDATE_PUBLIC_KEY);
    // applicationFilePath needs an application object. The data functions that call Padrao run
    // after the test main has made one.
    c.executavel = Executavel(QCoreApplication::applicationFilePath());
    return c;
}

} // namespace

// For QCOMPARE: every value, one a line.
char *toString(const Configuracao &c)
{
    return QTest::toString(QStringList{c.prefixoDownload, c.servidor, c.arquivoCa, QString::number(c.tempoLimiteMs), c.executavel.caminho,
                                       c.executavel.pasta, c.executavel.nome, c.chavePublicaAtualizacao}
                               .join(u'\n'));
}

class TesteConfiguracao : public QObject
{
    Q_OBJECT

private slots:
    void variaveisDoAmbiente_data()
    {
        QTest::addColumn<QByteArray>("variavel");
        QTest::addColumn<QString>("valor"); // empty: unset
        QTest::addColumn<Configuracao>("esperada");
        // campo is a pointer to a QString member, so a row names the one field in which it departs
        // from Padrao.
        const auto com = [](auto campo, const QString &valor) {
            Configuracao c = Padrao();
            c.*campo = valor;
            return c;
        };
        const QString chave(64, u'7');
        QTest::newRow("nothing set") << QByteArray("TAVOLUNE_SERVER") << QString() << Padrao();
        QTest::newRow("server without /") << QByteArray("TAVOLUNE_SERVER") << u"https://127.0.0.1:8443/base"_s
                                          << com(&Configuracao::servidor, u"https://127.0.0.1:8443/base/"_s);
        QTest::newRow("server with /") << QByteArray("TAVOLUNE_SERVER") << u"https://127.0.0.1:8443/base/"_s
                                       << com(&Configuracao::servidor, u"https://127.0.0.1:8443/base/"_s);
        QTest::newRow("prefix taken as written") << QByteArray("TAVOLUNE_DOWNLOAD_PREFIX") << u"https://127.0.0.1:8443/uc/"_s
                                                 << com(&Configuracao::prefixoDownload, u"https://127.0.0.1:8443/uc/"_s);
        QTest::newRow("CA file") << QByteArray("TAVOLUNE_CA_FILE") << u"/tmp/ca.pem"_s << com(&Configuracao::arquivoCa, u"/tmp/ca.pem"_s);
        QTest::newRow("update key") << QByteArray("TAVOLUNE_UPDATE_PUBLIC_KEY") << chave
                                    << com(&Configuracao::chavePublicaAtualizacao, chave);
    }
    void variaveisDoAmbiente()
    {
        QFETCH(QByteArray, variavel);
        QFETCH(QString, valor);
        // The environment belongs to the whole process: a value from the shell or from the row
        // before would otherwise leak into this row.
        for (const char *nome : {"TAVOLUNE_SERVER", "TAVOLUNE_DOWNLOAD_PREFIX", "TAVOLUNE_CA_FILE", "TAVOLUNE_UPDATE_PUBLIC_KEY"})
            qunsetenv(nome);
        if (!valor.isEmpty())
            qputenv(variavel.constData(), valor.toUtf8());
        QTEST(CarregarConfiguracao(), "esperada");
    }

    void executavel_data()
    {
        // The split comes after the last delimiter, "/" or "\", on any platform, and the folder
        // keeps that delimiter: "C:/a\b/Tavolune.exe" gives "C:/a\b/". A bare name gets "./", so
        // folder plus file name is still a usable path.
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("nome");
        QTest::newRow("POSIX") << u"/opt/tavolune/Tavolune"_s << u"/opt/tavolune/"_s << u"Tavolune"_s;
        QTest::newRow("Windows, blanks") << u"C:\\Meus Programas\\Meu Tavolune.exe"_s << u"C:\\Meus Programas\\"_s << u"Meu Tavolune.exe"_s;
        QTest::newRow("both delimiters") << u"C:/a\\b/Tavolune.exe"_s << u"C:/a\\b/"_s << u"Tavolune.exe"_s;
        QTest::newRow("no folder") << u"Tavolune"_s << u"./"_s << u"Tavolune"_s;
    }
    void executavel()
    {
        QFETCH(QString, caminho);
        const Executavel executavel(caminho);
        QCOMPARE(executavel.caminho, caminho);
        QTEST(executavel.pasta, "pasta");
        QTEST(executavel.nome, "nome");
    }
};

QTEST_GUILESS_MAIN(TesteConfiguracao)
#include "tst_configuracao.moc"
