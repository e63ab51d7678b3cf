#include "DialogsGravados.h"
#include "Esperas.h"
#include "InstanciaUnica.h"
#include "PrincipalDeTeste.h"
#include "Programa.h"
#include "Temas.h"
#include "UForme.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Starts the helper and returns what it said: "adquirida" or "recusada".
QByteArray Iniciar(QProcess &processo, const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment())
{
    processo.setProcessEnvironment(ambiente);
    processo.start(QStringLiteral(TRAVA_AUXILIAR));
    if (!processo.waitForStarted(EsperaGenerosaMs) || !processo.waitForReadyRead(EsperaGenerosaMs))
        return "não iniciou";
    return processo.readLine().trimmed();
}

void Encerrar(QProcess &processo)
{
    processo.closeWriteChannel();
    processo.waitForFinished(EsperaGenerosaMs);
}

#ifndef _WIN32
// The windows of a process on the X display, by a part of their caption.
QStringList Janelas(const QProcessEnvironment &ambiente, qint64 pid, const QString &titulo)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(ambiente);
    xdotool.start(u"xdotool"_s, {u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid), u"--name"_s, titulo});
    xdotool.waitForFinished(EsperaGenerosaMs);
    return QString::fromLatin1(xdotool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

int PedidosDeVersao(const HostHttps &host)
{
    int pedidos = 0;
    for (const Pedido &p : host.Pedidos())
        pedidos += p.alvo == "/tavolune/versao.json";
    return pedidos;
}
#endif

} // namespace

class TesteInstancia : public QObject
{
    Q_OBJECT

    RelogioManual m_relogio;

    GerenciadorDeTemas m_temas;
private slots:
    void segundaInstanciaERecusadaEnquantoAPrimeiraRoda()
    {
        QProcess primeira;
        QCOMPARE(Iniciar(primeira), QByteArray("adquirida"));
        QProcess segunda;
        QCOMPARE(Iniciar(segunda), QByteArray("recusada"));
        QVERIFY(segunda.waitForFinished(EsperaGenerosaMs));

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
            InstanciaUnica instancia;
            Programa programa(dialogs, m_relogio, m_temas, instancia, ConfiguracaoDeTeste(host, pasta.path()));
            TForm1 janela(programa);
            QCOMPARE(dialogs.Textos(), QStringList{u"\u26A0 O programa já está em execução."_s});
            QVERIFY(janela.FimSolicitado());
            QCOMPARE(m_temas.ActiveStyle(), u"Carbon"_s);
            // The check's request would have been made, and answered, inside the constructor.
            QVERIFY(host.Pedidos().isEmpty());
        }
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), configuracoes);

        Encerrar(primeira);
        QProcess depois;
        QCOMPARE(Iniciar(depois), QByteArray("adquirida"));
        Encerrar(depois);
    }

#ifndef _WIN32
    // On Windows the lock is a named mutex, with no folder to fall back from,
    // and the program started twice is part of scripts/windows --test.
    // The program itself, twice, on a display of its own: the second shows
    // the warning, makes no request and ends with its box closed.
    void oProgramaIniciadoDuasVezes()
    {
        for (const QString &ferramenta : {u"Xvfb"_s, u"xdotool"_s}) {
            if (QStandardPaths::findExecutable(ferramenta).isEmpty())
                QFAIL(qPrintable(ferramenta + u" is missing: scripts/dependencias installs it"_s));
        }
        QProcess tela;
        // Without -noreset the server resets whenever its last client leaves,
        // and turns away whoever connects meanwhile: each xdotool below leaves.
        tela.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-noreset"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s});
        QVERIFY(tela.waitForReadyRead(EsperaGenerosaMs));
        const QString display = u":"_s + QString::fromLatin1(tela.readLine().trimmed());
        const auto fecharTela = qScopeGuard([&] {
            tela.terminate();
            tela.waitForFinished(EsperaGenerosaMs);
        });

        HostHttps host;
        QTemporaryDir pasta;
        const QString programa = pasta.filePath(u"Tavolune"_s);
        QVERIFY(QFile::copy(QStringLiteral(TAVOLUNE_EXECUTAVEL), programa));
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(u"DISPLAY"_s, display);
        ambiente.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        ambiente.insert(u"XDG_RUNTIME_DIR"_s, pasta.path());
        ambiente.insert(u"TAVOLUNE_SERVER"_s, host.Url(u"/tavolune/"_s));
        ambiente.insert(u"TAVOLUNE_DOWNLOAD_PREFIX"_s, host.Url(u"/uc?export=download&id="_s));
        ambiente.insert(u"TAVOLUNE_CA_FILE"_s, HostHttps::ArquivoCa());

        QProcess primeira;
        QProcess segunda;
        const auto encerrar = qScopeGuard([&] {
            for (QProcess *processo : {&segunda, &primeira}) {
                processo->kill();
                processo->waitForFinished(EsperaGenerosaMs);
            }
        });
        // A program that ends early ends the wait, with what it printed.
        const auto saida = [](QProcess &processo) {
            return u"ended (%1): %2"_s.arg(processo.exitCode()).arg(QString::fromLocal8Bit(processo.readAll()));
        };
        for (QProcess *processo : {&primeira, &segunda}) {
            processo->setProcessEnvironment(ambiente);
            processo->setProcessChannelMode(QProcess::MergedChannels);
        }
        primeira.start(programa, {});
        QVERIFY(primeira.waitForStarted(EsperaGenerosaMs));
        QTRY_VERIFY_WITH_TIMEOUT(primeira.state() != QProcess::Running || !Janelas(ambiente, primeira.processId(), u"Download"_s).isEmpty(),
                                 EsperaGenerosaMs);
        QVERIFY2(primeira.state() == QProcess::Running, qPrintable(saida(primeira)));
        QCOMPARE(PedidosDeVersao(host), 1);

        segunda.start(programa, {});
        QVERIFY(segunda.waitForStarted(EsperaGenerosaMs));
        QStringList aviso;
        QTRY_VERIFY_WITH_TIMEOUT(segunda.state() != QProcess::Running
                                     || !(aviso = Janelas(ambiente, segunda.processId(), u"^Tavolune$"_s)).isEmpty(),
                                 EsperaGenerosaMs);
        QVERIFY2(!aviso.isEmpty(), qPrintable(saida(segunda)));
        QVERIFY(Janelas(ambiente, segunda.processId(), u"Download"_s).isEmpty());
        QProcess tecla;
        tecla.setProcessEnvironment(ambiente);
        tecla.start(u"xdotool"_s, {u"key"_s, u"--window"_s, aviso.first(), u"Return"_s});
        QVERIFY(tecla.waitForFinished(EsperaGenerosaMs));
        QVERIFY(segunda.waitForFinished(EsperaGenerosaMs));
        QCOMPARE(segunda.exitStatus(), QProcess::NormalExit);
        QCOMPARE(segunda.exitCode(), 0);
        QCOMPARE(PedidosDeVersao(host), 1);
        QCOMPARE(primeira.state(), QProcess::Running);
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
        QVERIFY(segunda.waitForFinished(EsperaGenerosaMs));
    }
#endif
};

TAVOLUNE_TEST_MAIN(TesteInstancia)
#include "tst_instancia.moc"
