#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The system's side of GravacaoSegura and of the small files beside a
// download; `descritor` is the C runtime's file descriptor. Failures leave
// errno set, the system's own code turned into the nearest errno where the
// call is not the C runtime's.

// The path as the system opens it; on Windows a long absolute path gets the
// "\\?\" form, which lifts the 260-character limit where the system allows.
std::filesystem::path CaminhoDoSistema(const std::u16string &caminho);
// Creates a new file for reading and writing (failing if one is there, a
// link included), its mode as the umask makes it; -1 with errno set when it cannot.
int CriarArquivoNovo(const std::filesystem::path &caminho);

// How a file of the program's own is opened: never through a link, never
// into a file that has other names (hard links) as well, so that nothing
// outside the program's folders is written through it.
enum class Abertura {
    // A link or a file with other names in its place is removed (the file it
    // pointed to stays as it was) and a new file made; a missing one is made.
    CriandoNoLugar,
    // Only the file that is there: a link or a file with other names is
    // refused with ELOOP or EMLINK, a missing one with ENOENT.
    SoOQueExiste,
};
// Opens the file for reading and writing; -1 with errno set (EISDIR for a folder).
int AbrirArquivoProprio(const std::filesystem::path &caminho, Abertura abertura);

// Writes every byte at the file's position; false with errno set, `escritos`
// telling how many went before the failure.
bool EscreverTudo(int descritor, const char *dados, std::int64_t tamanho, std::int64_t &escritos);
// Sets the file's size and puts its position at that end.
bool AjustarTamanho(int descritor, std::int64_t tamanho);
// The file's size as the system has it; -1 with errno set.
std::int64_t TamanhoDoArquivo(int descritor);
// Up to `maximo` bytes from the file's start.
std::string LerDoInicio(int descritor, std::size_t maximo);
// Writes the bytes as the file's content from its start, in place.
bool RegravarDoInicio(int descritor, const char *dados, std::int64_t tamanho);
void FecharArquivo(int descritor);

// Waits until the file's data are on the disk; false with errno set when they cannot be.
bool GravarNoDisco(int descritor);
// Starts sending one stretch to the disk without waiting, and waits for the
// stretch before it, so that at most two stretches wait in memory: once it
// returns, the bytes before `inicio` are on the disk.
void EnviarTrechoAoDisco(int descritor, std::int64_t inicio, std::int64_t tamanho, std::int64_t inicioDoAnterior);
// Renames `temporario` over `destino` in one step, durable once it returns
// true; false with errno set.
bool SubstituirArquivo(const std::filesystem::path &temporario, const std::filesystem::path &destino);
