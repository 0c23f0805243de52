#!/usr/bin/env bash
# Installs what the Windows build and its test run need on a Debian machine:
# clang, lld and the LLVM tools, which build for Windows in MinGW mode; the
# MinGW-w64 i686 headers, import libraries and GCC run-time (the "-posix"
# variant, whose C++ run-time has std::thread and std::mutex), GoogleTest's
# sources to build with them, Wine with its 32-bit part, and a Korean locale
# (Wine takes its ANSI code page, 949, from it). Does nothing when everything
# is present.
set -euo pipefail

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

packages=(cmake make clang lld llvm g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          mingw-w64-i686-dev googletest wine wine32:i386 locales)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix 'ko_KR.utf8'; then
  echo "generating the ko_KR.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i ko_KR -f UTF-8 ko_KR.UTF-8
fi
