#pragma once

#include <QString>

#include <functional>

// Resident memory of this process now, and its peak since the last reset (bytes).
qint64 MemoriaResidente();
qint64 PicoDeMemoria();
void ZerarPicoDeMemoria();

// Best of `vezes` runs, in milliseconds.
double MelhorTempoMs(int vezes, const std::function<void()> &trabalho);

// "NAME: VALUE UNIT (baseline VALUE UNIT, ratio R, goal G)"
void Relatar(const char *nome, double valor, const char *unidade, double base, const char *meta);
