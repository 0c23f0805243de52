#!/usr/bin/env bash
# Checks an archive of `make release` against what it must hold.
#   release_check.sh win32 ZIP SOURCE_DIR BUILD_DIR
#       one folder trellis-VERSION-win32/ with exactly the files of a Windows
#       release; the DLL stripped (no debug sections, no path of the build
#       machine) and passing dll_boundary_windows.sh; its PDB readable and
#       matching it (named by the DLL's debug directory without a folder,
#       with the same GUID and age, holding the exports and the sources);
#       both import libraries carrying every export; the .def, the header,
#       the documents as in the tree (README with its links made local),
#       and no link of theirs leading out of the archive
#   release_check.sh linux TARBALL SOURCE_DIR BUILD_DIR
#       one folder trellis-VERSION-linux-ARCH/ with the installed tree: the
#       library stripped, its debug information beside it and named by its
#       debug link, exactly the exports of the list, the header, the CMake
#       package, the pkg-config file, and the documents with no link of
#       theirs leading out of the archive
# No pipefail: a `... | grep -q` that stops reading early must not count as
# a failure of the pipe.
set -eu
kind=$1 archive=$2 source=$3 build=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "release check: FAIL: $*"; status=1; }

version=$(cat "$build/version.txt")
cmake -E tar tf "$archive" | sed 's:/$::' | sort > "$work/listing"
(cd "$work" && mkdir x && cd x && cmake -E tar xf "$archive")

# A GUID as llvm-pdbutil writes it ({1C2D...-...}) in the byte order of the
# DLL's debug directory as llvm-readobj writes it: the first three fields
# are little-endian.
guid_bytes() {
  local g=$1
  echo "${g:6:2}${g:4:2}${g:2:2}${g:0:2}${g:10:2}${g:8:2}${g:14:2}${g:12:2}${g:16:16}"
}

# The files (not folders) of the archive, against the expected list.
expect_files() {
  local top=$1
  shift
  printf '%s\n' "$@" | sed "s:^:$top/:" | sort > "$work/expected"
  (cd "$work/x" && find . -type f -o -type l | sed 's:^\./::' | sort) > "$work/files"
  if ! diff -u "$work/expected" "$work/files" > "$work/diff"; then
    fail "the archive's files differ (- expected, + found):"
    grep '^[-+][^-+]' "$work/diff"
  fi
  [ "$(cut -d/ -f1 "$work/listing" | sort -u)" = "$top" ] || fail "more than the one folder $top"
}

same_as() {
  cmp -s "$1" "$2" || fail "$(basename "$1") differs from $2"
}

# Every relative link of the documents under FOLDER leads to a file of the
# archive (anchors within a document are not followed).
links_resolve() {
  local folder=$1 doc target
  for doc in "$folder"/*.md; do
    grep -o '\]([^)]*)' "$doc" | sed 's/^](//; s/)$//; s/#.*//' | grep -v '^$\|^[a-z]*:' |
      while read -r target; do
        [ -f "$folder/$target" ] || echo "$(basename "$doc") links to $target, which the archive lacks"
      done
  done > "$work/dead-links"
  [ ! -s "$work/dead-links" ] || fail "$(cat "$work/dead-links")"
}

if [ "$kind" = win32 ]; then
  top=trellis-$version-win32
  root=$work/x/$top
  expect_files "$top" bin/trellis.dll bin/trellis-host.exe lib/trellis.lib lib/libtrellis.dll.a \
    lib/trellis.def include/trellis/trellis.h symbols/trellis.pdb docs/README.md docs/guide.md \
    docs/windows.md LICENSE THIRD-PARTY-NOTICES
  dll=$root/bin/trellis.dll
  objdump=i686-w64-mingw32-objdump objcopy=i686-w64-mingw32-objcopy

  # Stripped: no debug sections, no symbol table, no path of this machine.
  "$objdump" -h "$dll" > "$work/sections"
  if grep -E '\.debug_|\.stab' "$work/sections"; then fail "the DLL keeps debug sections (above)"; fi
  "$objdump" -t "$dll" > "$work/symtab" 2>&1 || true
  if grep -q '^\[ *[0-9]*\]' "$work/symtab"; then fail "the DLL keeps a symbol table"; fi
  for path in "$source" "$build" "$(cd "$source" && pwd -P)"; do
    if strings -a "$dll" | grep -qF "$path"; then fail "the DLL names the build path $path"; fi
  done
  bash "$source/tests/e2e/dll_boundary_windows.sh" --stripped "$objdump" "$objcopy" "$dll" \
    "$build/exports.txt" "$build/version.txt" "$source/LICENSE" | sed 's/^/  /' ||
    fail "dll_boundary_windows.sh"

  # Symbols that match the DLL.
  llvm-readobj --coff-debug-directory "$dll" > "$work/debugdir"
  pdb_name=$(awk '/PDBFileName:/ {print $2}' "$work/debugdir")
  [ "$pdb_name" = trellis.pdb ] || fail "the DLL's debug directory names '$pdb_name', not trellis.pdb"
  dll_guid=$(awk -F'[()]' '/PDBGUID:/ {gsub(/ /, "", $2); print toupper($2)}' "$work/debugdir")
  dll_age=$(awk '/PDBAge:/ {print $2}' "$work/debugdir")
  llvm-pdbutil dump --summary "$root/symbols/trellis.pdb" > "$work/pdb" ||
    fail "llvm-pdbutil cannot read the PDB"
  pdb_guid=$(awk -F'[{}]' '/GUID:/ {gsub(/-/, "", $2); print toupper($2)}' "$work/pdb")
  pdb_age=$(awk '/Age:/ {print $2; exit}' "$work/pdb")
  [ -n "$pdb_guid" ] && [ "$(guid_bytes "$pdb_guid")" = "$dll_guid" ] ||
    fail "PDB GUID {$pdb_guid} is not the DLL's ($dll_guid)"
  [ -n "$dll_age" ] && [ "$dll_age" = "$pdb_age" ] || fail "PDB age $pdb_age is not the DLL's $dll_age"
  # The exports and the library's own functions are in it, with their lines.
  llvm-pdbutil dump --publics "$root/symbols/trellis.pdb" > "$work/publics"
  grep -q '`_GetRunPath`' "$work/publics" || fail "the PDB has no public symbol _GetRunPath"
  llvm-pdbutil dump --modules "$root/symbols/trellis.pdb" > "$work/modules"
  grep -q 'forwarders.cpp' "$work/modules" || fail "the PDB has no module of forwarders.cpp"
  echo "  symbols: trellis.pdb, GUID {$pdb_guid} age $pdb_age, as the DLL names it"

  # Both import libraries import every export by name from trellis.dll.
  sed 's/^/__imp__/' "$build/exports.txt" | sort > "$work/imports-expected"
  for implib in trellis.lib libtrellis.dll.a; do
    llvm-nm "$root/lib/$implib" 2>/dev/null | awk '$3 ~ /^__imp__/ {print $3}' | sort -u > "$work/imports"
    diff -q "$work/imports-expected" "$work/imports" > /dev/null ||
      fail "$implib does not import exactly the exports"
  done

  same_as "$root/lib/trellis.def" "$build/trellis.def"
  same_as "$root/include/trellis/trellis.h" "$source/include/trellis/trellis.h"
  same_as "$root/docs/README.md" "$build/shipped/win32/README.md"
  links_resolve "$root/docs"
  same_as "$root/docs/guide.md" "$source/docs/guide.md"
  same_as "$root/docs/windows.md" "$source/docs/windows.md"
  same_as "$root/LICENSE" "$source/LICENSE"
  same_as "$root/THIRD-PARTY-NOTICES" "$source/THIRD-PARTY-NOTICES"
elif [ "$kind" = linux ]; then
  top=$(basename "$archive" .tar.gz)
  [[ $top == trellis-$version-linux-* ]] || fail "the archive is not named trellis-$version-linux-ARCH"
  root=$work/x/$top
  lib=$(cd "$root" && find . -type f -name 'libtrellis.so.*.*.*' ! -name '*.debug' | sed 's:^\./::')
  [ -n "$lib" ] || { fail "no versioned library"; exit 1; }
  libdir=$(dirname "$lib")
  targets=$(cd "$root" && find . -name 'trellisTargets-*.cmake' | sed 's:^\./::')
  expect_files "$top" "$lib" "$lib.debug" "$libdir/libtrellis.so" "$libdir/libtrellis.so.1" \
    include/trellis/trellis.h "$libdir/cmake/trellis/trellisConfig.cmake" \
    "$libdir/cmake/trellis/trellisConfigVersion.cmake" "$libdir/cmake/trellis/trellisTargets.cmake" \
    "${targets:-$libdir/cmake/trellis/trellisTargets-CONFIG.cmake}" "$libdir/pkgconfig/trellis.pc" \
    share/doc/trellis/LICENSE share/doc/trellis/README.md share/doc/trellis/guide.md \
    share/doc/trellis/windows.md

  readelf -S "$root/$lib" > "$work/sections"
  if grep -q '\.debug_info\|\.symtab' "$work/sections"; then fail "the library is not stripped"; fi
  [ "$(readelf -p .gnu_debuglink "$root/$lib" | awk '/\]/ {print $3; exit}')" = "$(basename "$lib").debug" ] ||
    fail "the library's debug link does not name $(basename "$lib").debug"
  readelf -S "$root/$lib.debug" | grep -q '\.debug_info' || fail "$lib.debug has no .debug_info"
  nm -D --defined-only "$root/$lib" | awk '{print $NF}' | sort > "$work/defined"
  sort "$build/exports.txt" > "$work/listed"
  diff -q "$work/listed" "$work/defined" > /dev/null || fail "the library does not define exactly the exports"
  same_as "$root/include/trellis/trellis.h" "$source/include/trellis/trellis.h"
  same_as "$root/share/doc/trellis/LICENSE" "$source/LICENSE"
  same_as "$root/share/doc/trellis/README.md" "$build/shipped/installed/README.md"
  links_resolve "$root/share/doc/trellis"
else
  echo "usage: release_check.sh win32|linux ARCHIVE SOURCE_DIR BUILD_DIR" >&2
  exit 2
fi

[ $status -eq 0 ] && echo "release check: $(basename "$archive") holds what a release must"
exit $status
