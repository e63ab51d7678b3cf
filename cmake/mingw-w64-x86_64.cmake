# Cross-building for 64-bit Windows with Debian's mingw-w64 compilers. The
# -posix variants give std::thread and std::mutex, which Qt needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVOLUNE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVOLUNE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVOLUNE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVOLUNE_MINGW}-windres)
set(CMAKE_AR ${TAVOLUNE_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAVOLUNE_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and packages come only from the MinGW tree and from the prefixes
# the caller lists (the cross-built Qt, libcurl, libsodium...), never from
# the build machine's own /usr.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TAVOLUNE_MINGW} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config too: it searches the MinGW tree, and CMake adds each prefix's
# lib/pkgconfig; set here, so that a configure run again by the build, and
# no Linux build beside it, sees the same.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${TAVOLUNE_MINGW}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Static libraries only: the program is one file that imports nothing but
# Windows' own DLLs.
set(ZLIB_USE_STATIC_LIBS ON)
set(OPENSSL_USE_STATIC_LIBS ON)
