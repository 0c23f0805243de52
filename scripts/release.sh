#!/usr/bin/env bash
# The steps of a release, run by the build (cmake/parts/release.cmake):
#
#   release.sh stage-win32 STAGE STRIP DLL HOST MINGW_IMPLIB MSVC_IMPLIB DEF HEADER
#              README GUIDE WINDOWS_MD LICENSE NOTICES
#       fills the folder STAGE as the Windows zip holds it: bin/ (trellis.dll
#       and trellis-host.exe, stripped), lib/ (trellis.lib, libtrellis.dll.a,
#       trellis.def), include/trellis/trellis.h, symbols/trellis.pdb (the PDB
#       that the link wrote beside the DLL), docs/, LICENSE, THIRD-PARTY-NOTICES
#   release.sh archive-win32 STAGE VERSION_FILE DIST SOURCE_DIR BUILD_DIR
#       zips STAGE as DIST/trellis-VERSION-win32.zip, one folder
#       trellis-VERSION-win32/ inside, and checks the zip
#   release.sh archive-linux STAGE VERSION_FILE DIST SOURCE_DIR BUILD_DIR STRIP OBJCOPY
#       installs BUILD_DIR into STAGE, strips the library with its debug
#       information kept beside it (FILE.debug, named by a debug link), writes
#       DIST/trellis-VERSION-linux-ARCH.tar.gz and checks it
#
# The checks are tests/e2e/release_check.sh. Archives are written with
# `cmake -E tar`, so no zip program is needed.
set -euo pipefail

# Strips FILE into OUT: no symbol table, no debug sections.
strip_into() {
  local strip=$1 file=$2 out=$3
  "$strip" --strip-all -o "$out" "$file"
}

stage_win32() {
  local stage=$1 strip=$2 dll=$3 host=$4 mingw_implib=$5 msvc_implib=$6 def=$7
  local header=$8 readme=$9 guide=${10} windows_md=${11} license=${12} notices=${13}
  rm -rf "$stage"
  mkdir -p "$stage"/{bin,lib,include/trellis,symbols,docs}
  local pdb=${dll%.*}.pdb
  [ -f "$pdb" ] || { echo "release: no $pdb beside the DLL" >&2; exit 1; }
  # Stripping keeps the debug directory, which names trellis.pdb.
  strip_into "$strip" "$dll" "$stage/bin/trellis.dll"
  cp "$pdb" "$stage/symbols/trellis.pdb"
  strip_into "$strip" "$host" "$stage/bin/trellis-host.exe"
  cp "$mingw_implib" "$stage/lib/libtrellis.dll.a"
  cp "$msvc_implib" "$stage/lib/trellis.lib"
  cp "$def" "$stage/lib/trellis.def"
  cp "$header" "$stage/include/trellis/trellis.h"
  cp "$readme" "$stage/docs/README.md"
  cp "$guide" "$stage/docs/guide.md"
  cp "$windows_md" "$stage/docs/windows.md"
  cp "$license" "$stage/LICENSE"
  cp "$notices" "$stage/THIRD-PARTY-NOTICES"
}

# Packs FOLDER (its parent's child) as ARCHIVE; FORMAT is zip or gnutar.
pack() {
  local folder=$1 archive=$2 format=$3
  local flags=cf
  [ "$format" = gnutar ] && flags=czf
  rm -f "$archive"
  (cd "$(dirname "$folder")" && cmake -E tar "$flags" "$archive" --format="$format" "$(basename "$folder")")
}

# Packs STAGE as DIST/NAME.zip (KIND win32) or DIST/NAME.tar.gz (KIND linux),
# one folder NAME inside, and checks the archive.
publish() {
  local stage=$1 name=$2 kind=$3 dist=$4 source=$5 build=$6
  local work=$build/release/archive format=zip suffix=zip
  [ "$kind" = linux ] && { format=gnutar; suffix=tar.gz; }
  rm -rf "$work"
  mkdir -p "$work" "$dist"
  dist=$(cd "$dist" && pwd)
  cp -a "$stage" "$work/$name"
  pack "$work/$name" "$dist/$name.$suffix" "$format"
  bash "$source/tests/e2e/release_check.sh" "$kind" "$dist/$name.$suffix" "$source" "$build"
  echo "wrote $dist/$name.$suffix"
}

archive_win32() {
  local stage=$1 version_file=$2 dist=$3 source=$4 build=$5
  local version
  version=$(cat "$version_file")
  publish "$stage" "trellis-$version-win32" win32 "$dist" "$source" "$build"
}

archive_linux() {
  local stage=$1 version_file=$2 dist=$3 source=$4 build=$5 strip=$6 objcopy=$7
  local version name lib
  version=$(cat "$version_file")
  name=trellis-$version-linux-$(basename "$stage" | sed 's/^trellis-linux-//')
  rm -rf "$stage"
  cmake --install "$build" --prefix "$stage" > "$build/release-install.log"
  # The real file of the versioned library (the others are links to it).
  lib=$(find "$stage" -type f -name 'libtrellis.so.*' ! -name '*.debug' | head -n1)
  [ -n "$lib" ] || { echo "release: no libtrellis.so.* installed" >&2; exit 1; }
  (
    cd "$(dirname "$lib")"
    base=$(basename "$lib")
    "$objcopy" --only-keep-debug "$base" "$base.debug"
    chmod a-x "$base.debug"
    "$strip" --strip-debug --strip-unneeded "$base"
    "$objcopy" --add-gnu-debuglink="$base.debug" "$base"
  )
  publish "$stage" "$name" linux "$dist" "$source" "$build"
}

command=${1:-}
shift || true
case $command in
  stage-win32) stage_win32 "$@" ;;
  archive-win32) archive_win32 "$@" ;;
  archive-linux) archive_linux "$@" ;;
  *) echo "usage: release.sh stage-win32|archive-win32|archive-linux ARGS..." >&2; exit 2 ;;
esac
