#include "platform/files/GravacaoNoDisco.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

// The system's last error as the nearest errno, as the C runtime maps its own.
void ErrnoDoSistema()
{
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
    default: errno = EIO; break;
    }
}

} // namespace

std::filesystem::path CaminhoDoSistema(const std::u16string &caminho)
{
    std::wstring nativo(caminho.begin(), caminho.end());
    for (wchar_t &c : nativo) {
        if (c == L'/')
            c = L'\\';
    }
    // Below MAX_PATH every call takes the path as it is; above, only the
    // "\\?\" form of an absolute path, which the system takes unchanged.
    if (nativo.size() >= MAX_PATH && nativo.rfind(L"\\\\?\\", 0) != 0) {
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

int AbrirOuCriarArquivo(const std::filesystem::path &caminho)
{
    return _wopen(caminho.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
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
    if (MoveFileExW(temporario.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return true;
    ErrnoDoSistema();
    return false;
}
