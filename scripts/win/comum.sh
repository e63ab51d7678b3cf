# Sourced by scripts/windows and the scripts beside this file: the paths and
# settings they share.
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
win="$raiz/scripts/win"
# Absolute and without a trailing slash: prefixes and relocavel are built on it.
cache="$(realpath -m "${TAVOLUNE_WIN_CACHE:-$HOME/.cache/tavolune-win}")"
nucleos="${TAVOLUNE_WIN_JOBS:-$(nproc)}"
if [ "$nucleos" -gt 10 ]; then nucleos=10; fi
mingw=x86_64-w64-mingw32
toolchain="$raiz/cmake/mingw-w64-x86_64.cmake"
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="${wine%/*}/wineserver"
# One commit, one Tavolune.exe: the dates come from the commit (GCC's
# __DATE__, the zip's entry); CMakeLists.txt keeps paths and link time out.
epoca="$(git -C "$raiz" log -1 --format=%ct 2>/dev/null || stat -c %Y "$raiz/CMakeLists.txt")"
# The Linux build, where the test host and com-versao come from.
build_linux="${TAVOLUNE_BUILD_DIR:-$raiz/build}"

passo() { printf '\n== %s\n' "$*"; }
segundos() { date +%s; }
# Runs the command up to five times, a second apart, until it succeeds: Wine's
# registry and start-up steps fail now and then on a loaded machine.
com_tentativas() {
    local vez
    for vez in 1 2 3 4 5; do
        "$@" && return 0
        [ "$vez" -lt 5 ] && sleep 1
    done
    return 1
}
