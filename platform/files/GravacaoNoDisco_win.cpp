#include "GravacaoNoDisco.h"

#include <io.h>
#include <windows.h>

bool GravarNoDisco(int descritor)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descritor));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

// Windows writes back on its own; the final flush waits for what remains.
void EnviarTrechoAoDisco(int, std::int64_t, std::int64_t, std::int64_t) {}

bool SubstituirArquivo(const std::filesystem::path &temporario, const std::filesystem::path &destino)
{
    return MoveFileExW(temporario.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
