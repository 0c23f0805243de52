# Cross-compiles for 32-bit Windows: clang in MinGW mode (target
# i686-w64-mingw32) with lld, over Debian's MinGW-w64 headers and import
# libraries and GCC 12's MinGW run-time (libstdc++, libgcc), which are linked
# in statically. clang writes CodeView debug information and lld a PDB beside
# each program and DLL, which Visual Studio and WinDbg read; the GNU tools
# write DWARF, which they cannot.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TRELLIS_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TRELLIS_MINGW_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TRELLIS_MINGW_PREFIX})
set(CMAKE_RC_COMPILER ${TRELLIS_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${TRELLIS_MINGW_PREFIX}-objdump)
set(CMAKE_OBJCOPY ${TRELLIS_MINGW_PREFIX}-objcopy)
set(CMAKE_AR llvm-ar)
set(CMAKE_RANLIB llvm-ranlib)

# GCC's MinGW run-time comes in two thread models, each in a folder of its
# own: "posix" (over winpthreads, with std::thread and std::mutex) and
# "win32" (plain Win32, without them). clang does not find either by itself.
# Everything is built over "win32": winpthreads, linked into every DLL, takes
# a TLS index at load that it never gives back (about 1,086 loads end the
# host) and imports calls such as SetSystemTime that the library never makes.
# Without std::thread or std::mutex, the library locks with Windows' SRW
# locks and the tests start threads through tests/support/test_thread.h.
set(TRELLIS_MINGW_THREADS win32 CACHE STRING "Thread model of GCC's MinGW run-time: posix or win32")
set(TRELLIS_MINGW_RUNTIME /usr/lib/gcc/${TRELLIS_MINGW_PREFIX}/12-${TRELLIS_MINGW_THREADS})
set(TRELLIS_MINGW_CXX_INCLUDE ${TRELLIS_MINGW_RUNTIME}/include/c++)
set(CMAKE_CXX_FLAGS_INIT
  "-nostdinc++ -isystem ${TRELLIS_MINGW_CXX_INCLUDE} -isystem ${TRELLIS_MINGW_CXX_INCLUDE}/${TRELLIS_MINGW_PREFIX} -isystem ${TRELLIS_MINGW_CXX_INCLUDE}/backward")
# The C++ flags reach the link line too, where -nostdinc++ means nothing.
# -B takes GCC's crtbegin.o and crtend.o, which register the DWARF unwind
# tables that GCC's libgcc throws exceptions through (MinGW-w64's own are
# for LLVM's unwinder and leave them unregistered: every throw would end
# the program).
set(TRELLIS_MINGW_LINK_FLAGS
  "-fuse-ld=lld -Qunused-arguments -B${TRELLIS_MINGW_RUNTIME} -L${TRELLIS_MINGW_RUNTIME}")
if(TRELLIS_MINGW_THREADS STREQUAL "posix")
  string(APPEND TRELLIS_MINGW_LINK_FLAGS " -pthread")
endif()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${TRELLIS_MINGW_LINK_FLAGS}")
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${TRELLIS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs and tools built here run under Wine, through a wrapper that
# keeps the project's own Wine prefix and a Korean (code page 949) locale.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run)
