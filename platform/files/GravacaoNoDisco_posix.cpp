/*
 * Creates, flushes and replaces files through POSIX calls. The openers hand out raw descriptors,
 * which the flushing functions take back, and the last step renames the finished file over the old
 * one. A call that fails leaves its reason in errno, so the caller must read it before anything
 * else can change it.
 */
#include "platform/files/GravacaoNoDisco.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

std::filesystem::path CaminhoDoSistema(const std::u16string &caminho)
{
    return std::filesystem::path(caminho);
}

int CriarArquivoNovo(const std::filesystem::path &caminho)
{
    // O_EXCL makes a taken name fail with EEXIST, which Abrir() answers by drawing another name.
    return ::open(caminho.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int AbrirOuCriarArquivo(const std::filesystem::path &caminho)
{
    // No O_TRUNC: the bytes of an earlier try must survive for AbrirParcial() to go on after them.
    return ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

bool GravarNoDisco(int descritor)
{
    return ::fdatasync(descritor) == 0;
}

void EnviarTrechoAoDisco(int descritor, std::int64_t inicio, std::int64_t tamanho, std::int64_t inicioDoAnterior)
{
#ifdef __linux__
    ::sync_file_range(descritor, inicio, tamanho, SYNC_FILE_RANGE_WRITE);
    // -1 marks the first stretch, which has none before it. With 8 MiB stretches, the call that
    // starts 8-16 MiB waits for 0-8 MiB.
    if (inicioDoAnterior >= 0)
        ::sync_file_range(descritor, inicioDoAnterior, inicio - inicioDoAnterior,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
#else
    (void)descritor, (void)inicio, (void)tamanho, (void)inicioDoAnterior;
#endif
}

bool SubstituirArquivo(const std::filesystem::path &temporario, const std::filesystem::path &destino)
{
    if (::rename(temporario.c_str(), destino.c_str()) != 0)
        return false;
    // The new name is durable once the folder's entry is.
    const std::filesystem::path pasta = destino.has_parent_path() ? destino.parent_path() : std::filesystem::path(".");
    const int d = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return true;
}
