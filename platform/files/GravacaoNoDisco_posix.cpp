/*
 * Opens, writes, resizes, flushes and renames files through POSIX calls. Where a result of -1 or
 * false tells of a failure, the reason is in errno, which the caller must read before its next
 * call. Descriptors returned belong to the caller, who closes them with FecharArquivo. For a
 * replacement, GravarNoDisco has to come before SubstituirArquivo, or a power cut could leave the
 * new name on missing data.
 */
#include "platform/files/GravacaoNoDisco.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::filesystem::path CaminhoDoSistema(const std::u16string &caminho)
{
    return std::filesystem::path(caminho);
}

int CriarArquivoNovo(const std::filesystem::path &caminho)
{
    // O_EXCL makes the test for an existing name and the creation one step, so two writers that
    // pick the same name cannot both get it.
    return ::open(caminho.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int AbrirArquivoProprio(const std::filesystem::path &caminho, Abertura abertura)
{
    const bool criar = abertura == Abertura::CriandoNoLugar;
    // A few rounds: each removes one thing that stood in the file's place.
    for (int rodada = 0; rodada < 4; ++rodada) {
        // With O_NOFOLLOW, a link as the last part of the path fails with ELOOP instead of being
        // followed.
        const int descritor = ::open(caminho.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | (criar ? O_CREAT : 0), 0666);
        struct stat estado
        {};
        if (descritor < 0) {
            if (errno != ELOOP || !criar)
                return -1;
        } else if (::fstat(descritor, &estado) != 0) {
            // Kept aside, because close may change errno.
            const int erro = errno;
            ::close(descritor);
            errno = erro;
            return -1;
        } else if (S_ISREG(estado.st_mode) && estado.st_nlink == 1) {
            return descritor;
        } else {
            ::close(descritor);
            if (S_ISDIR(estado.st_mode) || !criar) {
                errno = S_ISDIR(estado.st_mode) ? EISDIR : S_ISREG(estado.st_mode) ? EMLINK : ELOOP;
                return -1;
            }
        }
        // Only this name goes: a link's target and a file's other names keep their content. The
        // next round then makes a new file.
        if (::unlink(caminho.c_str()) != 0)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool EscreverTudo(int descritor, const char *dados, std::int64_t tamanho, std::int64_t &escritos)
{
    escritos = 0;
    while (escritos < tamanho) {
        const ssize_t n = ::write(descritor, dados + escritos, size_t(tamanho - escritos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno, so a full disk is reported; trying again
            // could loop for ever.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        escritos += n;
    }
    return true;
}

bool AjustarTamanho(int descritor, std::int64_t tamanho)
{
    // ftruncate does not move the position. Left beyond a shorter end, it would make the next
    // write leave a gap of zeros.
    return ::ftruncate(descritor, off_t(tamanho)) == 0 && ::lseek(descritor, off_t(tamanho), SEEK_SET) == off_t(tamanho);
}

std::int64_t TamanhoDoArquivo(int descritor)
{
    struct stat estado
    {};
    return ::fstat(descritor, &estado) == 0 ? std::int64_t(estado.st_size) : -1;
}

std::string LerDoInicio(int descritor, std::size_t maximo)
{
    std::string lido(maximo, '\0');
    // pread leaves the file's position alone, so a writer on the same descriptor goes on where it
    // was. A failed read and an empty file both give an empty string.
    const ssize_t n = ::pread(descritor, lido.data(), maximo, 0);
    lido.resize(n > 0 ? size_t(n) : 0);
    return lido;
}

bool RegravarDoInicio(int descritor, const char *dados, std::int64_t tamanho)
{
    std::int64_t escritos = 0;
    return ::lseek(descritor, 0, SEEK_SET) == 0 && EscreverTudo(descritor, dados, tamanho, escritos);
}

void FecharArquivo(int descritor)
{
    ::close(descritor);
}

bool GravarNoDisco(int descritor)
{
    return ::fdatasync(descritor) == 0;
}

void EnviarTrechoAoDisco(int descritor, std::int64_t inicio, std::int64_t tamanho, std::int64_t inicioDoAnterior)
{
#ifdef __linux__
    ::sync_file_range(descritor, inicio, tamanho, SYNC_FILE_RANGE_WRITE);
    // -1 means there is no earlier stretch. With stretches of 8 MiB, the call for the one at 16
    // MiB waits for the bytes from 8 to 16 MiB.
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
