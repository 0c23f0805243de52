# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 i686 compilers.
# The "-win32" variants are used: their runtime calls Windows' own thread
# functions, where the "-posix" ones link winpthreads into every DLL, which
# takes a TLS index at load that it never gives back and imports calls such
# as SetSystemTime that the library never makes. Their libstdc++ has no
# std::thread or std::mutex: the library locks with Windows' SRW locks, the
# tests start threads through tests/support/test_thread.h.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TRELLIS_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TRELLIS_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TRELLIS_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${TRELLIS_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${TRELLIS_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${TRELLIS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs and tools built here run under Wine, through a wrapper that
# keeps the project's own Wine prefix and a Korean (code page 949) locale.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run)
