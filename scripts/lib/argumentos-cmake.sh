# Sourced by every script that configures a build. TAVOLUNE_CMAKE_ARGS holds
# further cmake arguments as shell words, quotes honoured:
# TAVOLUNE_CMAKE_ARGS="-DCMAKE_CXX_FLAGS='-Werror -O1'" is one argument.
# They land in the array argumentos_cmake.
argumentos_cmake=()
if [ -n "${TAVOLUNE_CMAKE_ARGS:-}" ]; then
    palavras_cmake="$(xargs -n1 printf '%s\n' <<<"$TAVOLUNE_CMAKE_ARGS")" ||
        { echo "TAVOLUNE_CMAKE_ARGS não se lê como palavras do shell: $TAVOLUNE_CMAKE_ARGS" >&2; exit 2; }
    if [ -n "$palavras_cmake" ]; then mapfile -t argumentos_cmake <<<"$palavras_cmake"; fi
    unset palavras_cmake
fi
