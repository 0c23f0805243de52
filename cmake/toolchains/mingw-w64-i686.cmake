# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 i686 compilers.
# The "-posix" variants are used: their libstdc++ has std::thread and
# std::mutex, which GoogleTest and the library need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TRELLIS_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TRELLIS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELLIS_MINGW_PREFIX}-g++-posix)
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
