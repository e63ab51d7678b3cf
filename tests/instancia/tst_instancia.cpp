#include "DialogsGravados.h"
#include "PrincipalDeTeste.h"
#include "Temas.h"
#include "UForme.h"

#include <QProcess>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Starts the helper and returns what it said: "adquirida" or "recusada".
QByteArray Iniciar(QProcess &processo, const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment())
{
    processo.setProcessEnvironment(ambiente);
    processo.start(QStringLiteral(TRAVA_AUXILIAR));
    if (!processo.waitForStarted() || !processo.waitForReadyRead(10000))
        return "não iniciou";
    return processo.readLine().trimmed();
}

void Encerrar(QProcess &processo)
{
    processo.closeWriteChannel();
    processo.waitForFinished(10000);
}

} // namespace

class TesteInstancia : public QObject
{
    Q_OBJECT

private slots:
    void segundaInstanciaERecusadaEnquantoAPrimeiraRoda()
    {
        QProcess primeira;
        QCOMPARE(Iniciar(primeira), QByteArray("adquirida"));
        QProcess segunda;
        QCOMPARE(Iniciar(segunda), QByteArray("recusada"));
        QVERIFY(segunda.waitForFinished());

        // The program itself, started while the first holds the lock: the
        // warning, the end, and no request to the maker's server.
        HostHttps host;
        QTemporaryDir pasta;
        // The refused start still applies the stored look, but never stores one.
        const QByteArray configuracoes = "[Configuracoes]\r\nEstilo=carbon\r\n[Outra]\r\nX=1\r\n";
        QFile ini(pasta.filePath(u"Tavolune.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write(configuracoes) == configuracoes.size());
        ini.close();
        {
            DialogsGravados dialogs;
            TForm1 janela(dialogs, ConfiguracaoDeTeste(host, pasta.path()));
            QCOMPARE(dialogs.Textos(), QStringList{u"\u26A0 O programa já está em execução."_s});
            QVERIFY(janela.FimSolicitado());
            QCOMPARE(ActiveStyle(), u"Carbon"_s);
            QTest::qWait(200);
            QVERIFY(host.Pedidos().isEmpty());
        }
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), configuracoes);

        Encerrar(primeira);
        QProcess depois;
        QCOMPARE(Iniciar(depois), QByteArray("adquirida"));
        Encerrar(depois);
    }

    void semPastaDeExecucaoUsaUmaPastaDoUsuario()
    {
        QTemporaryDir temporaria;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(u"XDG_RUNTIME_DIR"_s);
        ambiente.insert(u"TMPDIR"_s, temporaria.path());
        QProcess primeira;
        QCOMPARE(Iniciar(primeira, ambiente), QByteArray("adquirida"));
        QProcess segunda;
        QCOMPARE(Iniciar(segunda, ambiente), QByteArray("recusada"));
        QVERIFY(QFileInfo(temporaria.path() + u"/tavolune-%1"_s.arg(getuid())).isDir());
        Encerrar(primeira);
        QVERIFY(segunda.waitForFinished());
    }
};

TAVOLUNE_TEST_MAIN(TesteInstancia)
#include "tst_instancia.moc"
