#pragma once

#include <QString>

#include <functional>
#include <vector>

// Resident memory of this process now, and its peak since the last reset (bytes).
qint64 MemoriaResidente();
qint64 PicoDeMemoria();
void ZerarPicoDeMemoria();

// The times of one piece of work over several runs, in milliseconds.
struct Tempos
{
    std::vector<double> ms;
    double Mediana() const;
    double Minimo() const;
    double Maximo() const;
};

// Runs each piece of work once per round, in turn, for `rodadas` rounds, so
// that what disturbs the machine meanwhile falls on all of them alike;
// `preparar`, untimed, before each round.
std::vector<Tempos> Intercalados(int rodadas, const std::vector<std::function<void()>> &trabalhos,
                                 const std::function<void()> &preparar = {});

// "  <rotulo>: median M ms (min A, max B, N runs)"
void RelatarTempos(const char *rotulo, const Tempos &tempos);

// "NAME: VALUE UNIT (baseline VALUE UNIT, ratio R, goal G)"
void Relatar(const char *nome, double valor, const char *unidade, double base, const char *meta);
