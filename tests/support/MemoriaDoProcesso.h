#pragma once

#include <QtGlobal>

#include <optional>

// This process's resident memory, in MiB, where the system tells it (Linux's
// /proc); nullopt elsewhere (Wine has no /proc) and under the address
// sanitizer (whose shadow and quarantine dwarf the program's own memory), so
// a check can be skipped instead of comparing numbers that mean nothing.
std::optional<qint64> MemoriaResidenteMiB();

// The peak resident memory since the previous call (or the start), in MiB;
// the peak is reset to the present figure for the next call.
std::optional<qint64> PicoDesdeAUltimaVezMiB();
