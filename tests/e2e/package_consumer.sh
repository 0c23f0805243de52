#!/usr/bin/env bash
# Installs the built Trellis into a temporary prefix and builds and runs a
# small C consumer against it twice: through the CMake package and through
# pkg-config.
#   package_consumer.sh BUILD_DIR WORK_DIR CONSUMER_SOURCE_DIR [EXTRA_C_FLAGS]
set -euo pipefail
build=$1 work=$2 source=$3 flags=${4:-}

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

# The installed library carries its SONAME and version.
lib=$(find "$prefix" -name 'libtrellis.so.*.*.*' | head -n1)
[ -n "$lib" ] || { echo "no versioned library installed"; exit 1; }
soname=$(objdump -p "$lib" | awk '/SONAME/ {print $2}')
[ "$soname" = "libtrellis.so.1" ] || { echo "SONAME is '$soname'"; exit 1; }
[ -f "$prefix/include/trellis/trellis.h" ] || { echo "header not installed"; exit 1; }
libdir=$(dirname "$lib")

echo "== find_package(trellis)"
cmake -S "$source" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > "$work/cmake-configure.log"
cmake --build "$work/cmake-build" > "$work/cmake-build.log"
"$work/cmake-build/consumer"

echo "== pkg-config trellis"
export PKG_CONFIG_PATH=$libdir/pkgconfig
read -r -a pc_flags <<< "$(pkg-config --cflags --libs trellis)"
read -r -a extra <<< "$flags"
cc -std=c99 -Wall -Wextra -Werror "${extra[@]}" "$source/consumer.c" "${pc_flags[@]}" -o "$work/pc-consumer"
LD_LIBRARY_PATH=$libdir "$work/pc-consumer"
