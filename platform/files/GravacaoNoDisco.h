#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The system's side of GravacaoSegura; `descritor` is the C runtime's file
// descriptor. Failures leave errno set, the system's own code turned into
// the nearest errno where the call is not the C runtime's.

// The path as the system opens it; on Windows a long absolute path gets the
// "\\?\" form, which lifts the 260-character limit where the system allows.
std::filesystem::path CaminhoDoSistema(const std::u16string &caminho);
// Creates a new file for reading and writing (failing if one is there), its
// mode as the umask makes it; -1 with errno set when it cannot.
int CriarArquivoNovo(const std::filesystem::path &caminho);
// Opens the file for reading and writing, creating it when missing.
int AbrirOuCriarArquivo(const std::filesystem::path &caminho);
// Waits until the file's data are on the disk; false with errno set when they cannot be.
bool GravarNoDisco(int descritor);
// Starts sending one stretch to the disk without waiting, and waits for the
// stretch before it, so that at most two stretches wait in memory: once it
// returns, the bytes before `inicio` are on the disk.
void EnviarTrechoAoDisco(int descritor, std::int64_t inicio, std::int64_t tamanho, std::int64_t inicioDoAnterior);
// Renames `temporario` over `destino` in one step, durable once it returns
// true; false with errno set.
bool SubstituirArquivo(const std::filesystem::path &temporario, const std::filesystem::path &destino);
