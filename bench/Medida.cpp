/*
 * Measures a process's memory through Linux's /proc and times pieces of work, then prints the
 * figures. Intercalados fills one Tempos per piece of work, whose median and extremes
 * RelatarTempos prints.
 */
#include "bench/Medida.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {
// Gives a field in bytes, or -1 when the file or the field is missing. The file counts in kB:
// "VmRSS: 2048 kB" yields 2048 * 1024 = 2097152.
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
    // Writing 5 makes the kernel reset VmHWM to the current resident size. If the file cannot be
    // opened, the old peak stands.
    if (limpar.open(QIODevice::WriteOnly))
        limpar.write("5");
}

// Sorts a copy, so ms keeps its run order. {5, 1, 3} gives 3 and {4, 1, 3, 2} gives (2 + 3) / 2 =
// 2.5. This and the two extremes need at least one time.
double Tempos::Mediana() const
{
    std::vector<double> ordenados = ms;
    std::sort(ordenados.begin(), ordenados.end());
    const size_t n = ordenados.size();
    return n % 2 ? ordenados[n / 2] : (ordenados[n / 2 - 1] + ordenados[n / 2]) / 2;
}

double Tempos::Minimo() const
{
    return *std::min_element(ms.begin(), ms.end());
}

double Tempos::Maximo() const
{
    return *std::max_element(ms.begin(), ms.end());
}

std::vector<Tempos> Intercalados(int rodadas, const std::vector<std::function<void()>> &trabalhos, const std::function<void()> &preparar)
{
    std::vector<Tempos> tempos(trabalhos.size());
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        if (preparar)
            preparar();
        for (size_t i = 0; i < trabalhos.size(); ++i) {
            QElapsedTimer relogio;
            relogio.start();
            trabalhos[i]();
            tempos[i].ms.push_back(double(relogio.nsecsElapsed()) / 1e6);
        }
    }
    return tempos;
}

void RelatarTempos(const char *rotulo, const Tempos &tempos)
{
    std::printf("  %s: median %.2f ms (min %.2f, max %.2f, %zu runs)\n", rotulo, tempos.Mediana(), tempos.Minimo(), tempos.Maximo(),
                tempos.ms.size());
    std::fflush(stdout);
}

void Relatar(const char *nome, double valor, const char *unidade, double base, const char *meta)
{
    // A baseline of zero or less prints ratio 0.000 instead of dividing; 30 against 40 prints
    // 0.750.
    std::printf("%s: %.2f %s (baseline %.2f %s, ratio %.3f, goal %s)\n", nome, valor, unidade, base, unidade, base > 0 ? valor / base : 0.0,
                meta);
    std::fflush(stdout);
}
