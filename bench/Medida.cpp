#include "Medida.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {
qint64 CampoDoStatus(const char *campo)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : status.readAll().split('\n')) {
        if (linha.startsWith(campo))
            return linha.mid(qsizetype(qstrlen(campo))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}
} // namespace

qint64 MemoriaResidente()
{
    return CampoDoStatus("VmRSS:");
}
qint64 PicoDeMemoria()
{
    return CampoDoStatus("VmHWM:");
}

void ZerarPicoDeMemoria()
{
    QFile limpar(QStringLiteral("/proc/self/clear_refs"));
    if (limpar.open(QIODevice::WriteOnly))
        limpar.write("5");
}

double MelhorTempoMs(int vezes, const std::function<void()> &trabalho)
{
    double melhor = 1e300;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        trabalho();
        melhor = std::min(melhor, relogio.nsecsElapsed() / 1e6);
    }
    return melhor;
}

void Relatar(const char *nome, double valor, const char *unidade, double base, const char *meta)
{
    std::printf("%s: %.2f %s (baseline %.2f %s, ratio %.3f, goal %s)\n", nome, valor, unidade, base, unidade, base > 0 ? valor / base : 0.0,
                meta);
    std::fflush(stdout);
}
