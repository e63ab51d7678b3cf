/*
 * Opens, writes, resizes, flushes and replaces files on Windows, partly through the C runtime and
 * partly through the Win32 API. Win32 calls leave their reason in GetLastError, so ErrnoDoSistema
 * turns it into errno right after the failure and callers deal with one kind of code. Descriptors
 * returned belong to the caller, who closes them with FecharArquivo. Files are opened in binary
 * mode, so no line ending is rewritten and the bytes counted are the bytes stored.
 */
#include "platform/files/GravacaoNoDisco.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>

namespace {

// The system's last error as the nearest errno, as the C runtime maps its own.
void ErrnoDoSistema()
{
    // Has to run before any other system call, CloseHandle included, since that may replace the
    // last error.
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED: errno = EACCES; break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: errno = EBUSY; break;
    case ERROR_WRITE_PROTECT: errno = EROFS; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    default: errno = EIO; break;
    }
}

} // namespace

std::filesystem::path CaminhoDoSistema(const std::u16string &caminho)
{
    std::wstring nativo(caminho.begin(), caminho.end());
    for (wchar_t &c : nativo) {
        // The "\\?\" form turns off the system's own parsing of the path, so a forward slash left
        // in it would not separate folders.
        if (c == L'/')
            c = L'\\';
    }
    // Below MAX_PATH every call takes the path as it is; above, only the
    // "\\?\" form of an absolute path, which the system takes unchanged.
    if (nativo.size() >= MAX_PATH && nativo.rfind(L"\\\\?\\", 0) != 0) {
        // A share is tested before a drive letter: "\\servidor\pasta" loses its first two
        // characters and becomes "\\?\UNC\servidor\pasta". A long relative path matches neither
        // case and stays as it is.
        if (nativo.rfind(L"\\\\", 0) == 0)
            nativo = L"\\\\?\\UNC\\" + nativo.substr(2);
        else if (nativo.size() > 2 && nativo[1] == L':')
            nativo = L"\\\\?\\" + nativo;
    }
    return std::filesystem::path(nativo);
}

int CriarArquivoNovo(const std::filesystem::path &caminho)
{
    return _wopen(caminho.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int AbrirArquivoProprio(const std::filesystem::path &caminho, Abertura abertura)
{
    const bool criar = abertura == Abertura::CriandoNoLugar;
    // A few rounds: each removes one thing that stood in the file's place.
    for (int rodada = 0; rodada < 4; ++rodada) {
        const DWORD atributos = GetFileAttributesW(caminho.c_str());
        // CreateFileW, without backup semantics, refuses a folder with access denied, so a plain
        // folder is told apart first to give EISDIR.
        if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) && !(atributos & FILE_ATTRIBUTE_REPARSE_POINT)) {
            errno = EISDIR;
            return -1;
        }
        // The reparse point itself is opened, never what it points to.
        const HANDLE handle =
            CreateFileW(caminho.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        criar ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            ErrnoDoSistema();
            return -1;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(handle, &info) == 0) {
            ErrnoDoSistema();
            CloseHandle(handle);
            return -1;
        }
        const bool ligacao = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // A count of 1 means that the file has no other name. It is read from the open handle, so
        // the file examined is the very one returned.
        if (!ligacao && info.nNumberOfLinks == 1) {
            const int descritor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY | _O_NOINHERIT);
            // On success the descriptor owns the handle, and _close closes both; on failure the
            // handle still has to be closed here.
            if (descritor < 0)
                CloseHandle(handle);
            return descritor;
        }
        // Closed before the removal, because the handle was opened without FILE_SHARE_DELETE and
        // would make it fail with a sharing violation.
        CloseHandle(handle);
        if (!criar) {
            errno = ligacao ? ELOOP : EMLINK;
            return -1;
        }
        // Removes the link or this one name; a link to a folder is a folder entry.
        const BOOL removido =
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(caminho.c_str()) : DeleteFileW(caminho.c_str());
        if (removido == 0) {
            ErrnoDoSistema();
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

bool EscreverTudo(int descritor, const char *dados, std::int64_t tamanho, std::int64_t &escritos)
{
    escritos = 0;
    while (escritos < tamanho) {
        // _write returns an int, so a call gets at most 1 GiB: 2.5 GiB go out in three calls, the
        // last of 0.5 GiB.
        const unsigned int parte = unsigned(std::min<std::int64_t>(tamanho - escritos, 1 << 30));
        const int n = _write(descritor, dados + escritos, parte);
        if (n <= 0) {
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
    if (_chsize_s(descritor, tamanho) != 0)
        return false;
    return _lseeki64(descritor, tamanho, SEEK_SET) == tamanho;
}

std::int64_t TamanhoDoArquivo(int descritor)
{
    struct _stat64 estado
    {};
    return _fstat64(descritor, &estado) == 0 ? std::int64_t(estado.st_size) : -1;
}

std::string LerDoInicio(int descritor, std::size_t maximo)
{
    std::string lido(maximo, '\0');
    // Reading moves the position here, so it is noted and put back for a writer that goes on with
    // the same descriptor.
    const __int64 posicao = _lseeki64(descritor, 0, SEEK_CUR);
    int n = -1;
    if (_lseeki64(descritor, 0, SEEK_SET) == 0)
        n = _read(descritor, lido.data(), unsigned(maximo));
    if (posicao >= 0)
        _lseeki64(descritor, posicao, SEEK_SET);
    lido.resize(n > 0 ? std::size_t(n) : 0);
    return lido;
}

bool RegravarDoInicio(int descritor, const char *dados, std::int64_t tamanho)
{
    std::int64_t escritos = 0;
    return _lseeki64(descritor, 0, SEEK_SET) == 0 && EscreverTudo(descritor, dados, tamanho, escritos);
}

void FecharArquivo(int descritor)
{
    _close(descritor);
}

bool GravarNoDisco(int descritor)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descritor));
    if (handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0)
        return true;
    ErrnoDoSistema();
    return false;
}

// Windows has no flush of a stretch alone: the whole file is flushed, one
// stretch late, so that the bytes before `inicio` are on the disk.
void EnviarTrechoAoDisco(int descritor, std::int64_t, std::int64_t, std::int64_t inicioDoAnterior)
{
    if (inicioDoAnterior >= 0)
        GravarNoDisco(descritor);
}

bool SubstituirArquivo(const std::filesystem::path &temporario, const std::filesystem::path &destino)
{
    // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of turning into a
    // copy. Write-through makes the call return only once the move is on the disk.
    if (MoveFileExW(temporario.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return true;
    ErrnoDoSistema();
    return false;
}
