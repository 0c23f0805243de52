#!/usr/bin/env bash
# The Windows counterpart of package_consumer.sh: installs the cross-built
# Trellis into a temporary prefix, builds the C consumer against it with the
# MinGW C compiler twice (through the installed header and import library,
# flags from pkg-config, and through the CMake package with the toolchain
# file), and runs each consumer under Wine with trellis.dll beside it.
#   package_consumer_windows.sh BUILD_DIR WORK_DIR CONSUMER_SOURCE_DIR \
#     C_COMPILER OBJDUMP TOOLCHAIN_FILE RUNNER
set -euo pipefail
build=$1 work=$2 source=$3 cc=$4 objdump=$5 toolchain=$6 runner=$7

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

# The header, the import library that links a program to trellis.dll, and
# the DLL itself, which Windows looks for beside the program.
for f in include/trellis/trellis.h lib/libtrellis.dll.a bin/trellis.dll; do
  [ -f "$prefix/$f" ] || { echo "$f not installed"; exit 1; }
done

# Runs a consumer from its own folder with a copy of the installed DLL, and
# checks that it imports trellis.dll and answers "consumer ok".
run_consumer() {
  local exe=$1
  cp "$prefix/bin/trellis.dll" "$(dirname "$exe")/"
  local headers
  headers=$("$objdump" -p "$exe")
  if ! grep -q 'DLL Name: trellis.dll' <<< "$headers"; then
    echo "$exe does not import trellis.dll"
    exit 1
  fi
  local out
  out=$(cd "$(dirname "$exe")" && "$runner" "$(basename "$exe")")
  echo "$out"
  [ "$(printf '%s' "$out" | tr -d '\r')" = "consumer ok" ] || { echo "unexpected answer from $exe"; exit 1; }
}

echo "== $cc with pkg-config trellis"
read -r -a pc_flags <<< "$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs trellis)"
mkdir -p "$work/pc"
"$cc" -std=c99 -Wall -Wextra -Werror "$source/consumer.c" "${pc_flags[@]}" -o "$work/pc/consumer.exe"
run_consumer "$work/pc/consumer.exe"

echo "== find_package(trellis) with the MinGW toolchain"
# The toolchain file confines package searches to the MinGW system root, so
# the installed package is named by its folder.
cmake -S "$source" -B "$work/cmake-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -Dtrellis_DIR="$prefix/lib/cmake/trellis" > "$work/cmake-configure.log"
cmake --build "$work/cmake-build" > "$work/cmake-build.log"
run_consumer "$work/cmake-build/consumer.exe"
