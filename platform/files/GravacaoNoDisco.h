#pragma once

#include <cstdint>
#include <filesystem>

// The system's side of GravacaoSegura; `descritor` is the C runtime's file descriptor.

// Waits until the file's data are on the disk; false with errno set when they cannot be.
bool GravarNoDisco(int descritor);
// Starts sending one stretch to the disk without waiting, and waits for the
// stretch before it, so that at most two stretches wait in memory.
void EnviarTrechoAoDisco(int descritor, std::int64_t inicio, std::int64_t tamanho, std::int64_t inicioDoAnterior);
// Renames `temporario` over `destino` in one step, durable once it returns
// true; false with errno (or the system's last error) set.
bool SubstituirArquivo(const std::filesystem::path &temporario, const std::filesystem::path &destino);
