#include "app/Programa.h"
#include "app/UForme.h"
#include "platform/os/InstanciaUnica.h"
#include "platform_gui/Temas.h"
#include "tests/support/BarraDeTarefasGravada.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/Esperas.h"
#include "tests/support/PrincipalDeTeste.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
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

// What another user or an earlier run left under the temp folder.
enum class Deixado { PastaDeOutroUsuario, LigacaoNoLugarDaPasta, LigacaoNoLugarDaTrava };

// The user "nobody".
constexpr uid_t Ninguem = 65534;

// A real folder of this user's that nobody else may enter.
bool SoDoUsuario(const QString &caminho)
{
    struct stat info
    {};
    return lstat(QFile::encodeName(caminho).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()
        && (info.st_mode & 077) == 0;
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
        QVERIFY(Terminou(segunda));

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
            BarraDeTarefasGravada barraDeTarefas;
            Programa programa(dialogs, m_relogio, m_temas, instancia, barraDeTarefas, ConfiguracaoDeTeste(host, pasta.path()));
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
        QVERIFY(Terminou(segunda));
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
        QVERIFY(SoDoUsuario(temporaria.path() + u"/tavolune-%1"_s.arg(getuid())));
        Encerrar(primeira);
        QVERIFY(Terminou(segunda));
    }

    // Without $XDG_RUNTIME_DIR, what somebody else left under the temp folder
    // does not pass for a running program: the program starts, its lock in a
    // folder of the user's own, and the next start finds it there.
    void oQueOutrosDeixaramNaoImpedeOInicio_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("pastaDaTrava"); // where the lock must be, under the test's folders
        const QString temporaria = u"tmp/tavolune-%1"_s.arg(getuid());
        QTest::newRow("the folder's name taken by another user") << int(Deixado::PastaDeOutroUsuario) << u"casa/.cache/tavolune"_s;
        QTest::newRow("a dangling link in the folder's place") << int(Deixado::LigacaoNoLugarDaPasta) << u"casa/.cache/tavolune"_s;
        QTest::newRow("a dangling link in the lock's place") << int(Deixado::LigacaoNoLugarDaTrava) << temporaria;
    }
    void oQueOutrosDeixaramNaoImpedeOInicio()
    {
        QFETCH(int, caso);
        QFETCH(QString, pastaDaTrava);
        if (caso == int(Deixado::PastaDeOutroUsuario) && geteuid() != 0)
            QSKIP("only root can act as another user");
        QTemporaryDir raiz;
        const QString temporaria = raiz.filePath(u"tmp"_s);
        const QString tomada = temporaria + u"/tavolune-%1"_s.arg(getuid());
        // As /tmp is: every user may make folders in it, and remove only their own.
        QVERIFY(QDir().mkpath(temporaria) && chmod(QFile::encodeName(temporaria).constData(), 01777) == 0);
        QVERIFY(chmod(QFile::encodeName(raiz.path()).constData(), 0755) == 0);
        switch (Deixado(caso)) {
        case Deixado::PastaDeOutroUsuario: {
            QProcess outro;
            outro.setChildProcessModifier([] {
                if (setgroups(0, nullptr) != 0 || setgid(Ninguem) != 0 || setuid(Ninguem) != 0)
                    _exit(126);
            });
            outro.start(u"mkdir"_s, {u"-m"_s, u"700"_s, tomada});
            QVERIFY(outro.waitForFinished(EsperaGenerosaMs));
            QCOMPARE(outro.exitCode(), 0);
            QCOMPARE(QFileInfo(tomada).ownerId(), Ninguem);
            break;
        }
        case Deixado::LigacaoNoLugarDaPasta: QVERIFY(QFile::link(temporaria + u"/nenhures"_s, tomada)); break;
        case Deixado::LigacaoNoLugarDaTrava:
            QVERIFY(QDir().mkdir(tomada, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QFile::link(temporaria + u"/nenhures"_s, tomada + u"/Tavolune.InstanciaUnica.8c41e2.lock"_s));
            break;
        }

        HostHttps host;
        const QString programa = raiz.filePath(u"Tavolune"_s);
        QVERIFY(QFile::copy(QStringLiteral(TAVOLUNE_EXECUTAVEL), programa));
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(u"XDG_RUNTIME_DIR"_s);
        ambiente.remove(u"XDG_CACHE_HOME"_s);
        ambiente.insert(u"TMPDIR"_s, temporaria);
        ambiente.insert(u"HOME"_s, raiz.filePath(u"casa"_s));
        ambiente.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        ambiente.insert(u"TAVOLUNE_SERVER"_s, host.Url(u"/tavolune/"_s));
        ambiente.insert(u"TAVOLUNE_CA_FILE"_s, HostHttps::ArquivoCa());
        // The lock alone first: a program refused would wait on its box.
        QProcess sonda;
        QCOMPARE(Iniciar(sonda, ambiente), QByteArray("adquirida"));
        Encerrar(sonda);
        QProcess primeira;
        primeira.setProcessEnvironment(ambiente);
        primeira.setProcessChannelMode(QProcess::MergedChannels);
        const auto encerrar = qScopeGuard([&] {
            primeira.kill();
            primeira.waitForFinished(EsperaGenerosaMs);
        });
        primeira.start(programa, {});
        QVERIFY(primeira.waitForStarted(EsperaGenerosaMs));
        // Past the guard, the start-up check asks for the published version.
        QTRY_VERIFY_WITH_TIMEOUT(PedidosDeVersao(host) > 0 || primeira.state() != QProcess::Running, EsperaGenerosaMs);
        QVERIFY2(primeira.state() == QProcess::Running, primeira.readAll().constData());
        QProcess segunda;
        QCOMPARE(Iniciar(segunda, ambiente), QByteArray("recusada"));
        QVERIFY(Terminou(segunda));
        QVERIFY(SoDoUsuario(raiz.filePath(pastaDaTrava)));
        QVERIFY(QFileInfo(raiz.filePath(pastaDaTrava) + u"/Tavolune.InstanciaUnica.8c41e2.lock"_s).isFile());
    }
#endif
};

TAVOLUNE_TEST_MAIN(TesteInstancia)
#include "tst_instancia.moc"
