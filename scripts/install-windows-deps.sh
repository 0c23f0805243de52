#!/usr/bin/env bash
# Makes sure of what the Windows build and its test run need (see deps.sh:
# installed with apt-get where there is one, else named when missing): clang,
# lld and the LLVM tools, which build for Windows in MinGW mode and make and
# use the MSVC import library (clang-cl, lld-link, llvm-dlltool,
# llvm-readobj); the MinGW-w64 i686 headers, import libraries and GCC
# run-time (the "-win32" thread model, which carries no winpthreads into the
# DLL), with GCC's C compiler for the MinGW consumer test; GoogleTest's
# sources to build with them; Wine with its 32-bit part; and a Korean locale
# (Wine takes its ANSI code page, 949, from it).
# Does nothing when everything is present.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

deps_ensure cmake=cmake make=make clang=clang lld=lld-link llvm=llvm-dlltool \
  g++-mingw-w64-i686-win32=/usr/lib/gcc/i686-w64-mingw32/12-win32/include/c++ \
  gcc-mingw-w64-i686-win32=i686-w64-mingw32-gcc \
  binutils-mingw-w64-i686=i686-w64-mingw32-windres mingw-w64-i686-dev= \
  googletest=/usr/src/googletest wine=wine wine32:i386= locales=locale

if ! locale -a 2>/dev/null | grep -qix 'ko_KR.utf8'; then
  if command -v localedef >/dev/null 2>&1; then
    echo "generating the ko_KR.UTF-8 locale"
    deps_sudo localedef -i ko_KR -f UTF-8 ko_KR.UTF-8
  else
    echo "missing: the ko_KR.UTF-8 locale (Wine's code page 949)" >&2
    exit 1
  fi
fi
