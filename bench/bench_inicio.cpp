// The program's start: from its launch to its window on the screen, beside a
// Qt hello-world that makes the same one HTTPS request for versao.json to the
// same local host before it shows its window. Both run on a virtual X server
// of their own (Xvfb), whose root window reports each top-level window the
// moment it is mapped; the host serves the program's own version, so no
// notice box is mapped before the window.
#include "bench/Medida.h"
#include "tests/support/HostHttps.h"
#include "update/Versao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xlib.h>

#include <cstdio>
#include <poll.h>

namespace {

constexpr int Rodadas = 15;
constexpr int EsperaMs = 30000;

// A virtual screen for the rounds, and the one connection that watches it.
class TelaVirtual final
{
public:
    TelaVirtual()
    {
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24")});
        QByteArray numero;
        while (!numero.contains('\n') && m_xvfb.waitForReadyRead(EsperaMs))
            numero += m_xvfb.readAllStandardOutput();
        m_nome = ":" + numero.trimmed();
        m_conexao = XOpenDisplay(m_nome.constData());
        if (m_conexao)
            XSelectInput(m_conexao, DefaultRootWindow(m_conexao), SubstructureNotifyMask);
    }
    ~TelaVirtual()
    {
        if (m_conexao)
            XCloseDisplay(m_conexao);
        m_xvfb.terminate();
        m_xvfb.waitForFinished();
    }

    bool Pronta() const { return m_conexao != nullptr; }
    const QByteArray &Nome() const { return m_nome; }

    // Drops what was reported before a round.
    void Esquecer()
    {
        XSync(m_conexao, False);
        while (XPending(m_conexao) > 0) {
            XEvent evento;
            XNextEvent(m_conexao, &evento);
        }
    }

    // Waits until a top-level window is mapped; false when none is in time.
    bool EsperarJanela(const QElapsedTimer &relogio)
    {
        while (relogio.elapsed() < EsperaMs) {
            while (XPending(m_conexao) > 0) {
                XEvent evento;
                XNextEvent(m_conexao, &evento);
                if (evento.type == MapNotify)
                    return true;
            }
            pollfd espera{ConnectionNumber(m_conexao), POLLIN, 0};
            poll(&espera, 1, 100);
        }
        return false;
    }

private:
    QProcess m_xvfb;
    QByteArray m_nome;
    Display *m_conexao = nullptr;
};

// Launches the program, times it to its window, then ends it.
double AteAJanela(TelaVirtual &tela, const QString &programa, const QStringList &argumentos, const QProcessEnvironment &ambiente)
{
    tela.Esquecer();
    QProcess processo;
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer relogio;
    relogio.start();
    processo.start(programa, argumentos);
    const bool mostrada = tela.EsperarJanela(relogio);
    const double ms = double(relogio.nsecsElapsed()) / 1e6;
    processo.kill();
    processo.waitForFinished();
    return mostrada ? ms : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: bench_inicio PROGRAMA OLA_MUNDO\n");
        return 2;
    }
    TelaVirtual tela;
    if (!tela.Pronta()) {
        std::fprintf(stderr, "Xvfb não abriu uma tela\n");
        return 1;
    }
    HostHttps host;
    // The program's own version: any other is announced in a box before the window.
    const QString versao = ObterVersaoAtual(QString::fromLocal8Bit(argv[1]));
    host.Definir("/tavolune/versao.json", RotaCom("application/json", "{\"versao\": \"" + versao.toUtf8() + "\"}"));
    QTemporaryDir pasta; // the instance lock of each run, apart from any other
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(tela.Nome()));
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), pasta.path());
    ambiente.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1"));
    ambiente.insert(QStringLiteral("TAVOLUNE_SERVER"), host.Url(QStringLiteral("/tavolune/")));
    ambiente.insert(QStringLiteral("TAVOLUNE_CA_FILE"), HostHttps::ArquivoCa());
    const QString programa = QString::fromLocal8Bit(argv[1]);
    const QString ola = QString::fromLocal8Bit(argv[2]);
    const QStringList argumentosDoOla{host.Url(QStringLiteral("/tavolune/versao.json")), HostHttps::ArquivoCa()};
    // In turn, round by round, so that what disturbs the machine falls on both alike.
    std::vector<Tempos> tempos(2);
    for (int rodada = 0; rodada < Rodadas; ++rodada) {
        tempos[0].ms.push_back(AteAJanela(tela, programa, {}, ambiente));
        tempos[1].ms.push_back(AteAJanela(tela, ola, argumentosDoOla, ambiente));
        if (tempos[0].ms.back() < 0 || tempos[1].ms.back() < 0) {
            std::fprintf(stderr, "uma janela não apareceu\n");
            return 1;
        }
    }
    const qsizetype pedidos = host.Pedidos().size();
    std::printf("inicio: %lld requests for versao.json in %d rounds of both\n", qlonglong(pedidos), Rodadas);
    RelatarTempos("program, launch to window mapped", tempos[0]);
    RelatarTempos("hello-world with one HTTPS request, launch to window mapped", tempos[1]);
    Relatar("inicio", tempos[0].Mediana(), "ms", tempos[1].Mediana(), "ratio <= 1.2");
    return pedidos == 2 * Rodadas ? 0 : 1;
}
