#!/usr/bin/env bash
# Checks a built trellis.dll from outside, with the MinGW binutils (and
# llvm-pdbutil where the build wrote a PDB):
#   - its export table names exactly the exports of the list, undecorated
#     (no leading underscore, no @N), each at its fixed ordinal (its place in
#     the list, from 1), and nothing is exported by ordinal only
#   - it imports Windows system DLLs only: the C++ runtime, libgcc and the
#     thread library are linked in, so the DLL runs on a bare client PC
#   - it is hardened: DYNAMIC_BASE, NX_COMPAT and NO_SEH, as the oldest system
#     in both version fields the oldest Windows that has every call it
#     imports, and (unless --stripped)
#     the library's code built with the stack protector
#   - it carries a version resource: the product name, FileVersion as the
#     build's version.txt says (with its build number), ProductVersion naming
#     the commit, LegalCopyright worded as in LICENSE
#   dll_boundary_windows.sh [--stripped] OBJDUMP OBJCOPY DLL EXPORT_LIST VERSION_FILE LICENSE
# EXPORT_LIST is the library's export list (src/exports/export_list.h, one
# TRELLIS_EXPORT_FN(part, result, name, ...) entry a line) or a file of
# names, one a line, in the list's order. --stripped checks a DLL of the
# release, which has no symbol table left to show the stack protector.
set -euo pipefail
stripped=false
if [ "${1:-}" = --stripped ]; then stripped=true; shift; fi
objdump=$1 objcopy=$2 dll=$3 list=$4 version_file=$5 license=$6
version=$(cat "$version_file")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

"$objdump" -p "$dll" > "$work/headers"

# Exports: the "[Ordinal/Name Pointer] Table" lists one "[ N] Name" a line,
# N being the ordinal less the ordinal base.
base=$(awk '/^Ordinal Base/ {print $NF; exit}' "$work/headers")
awk -v base="${base:-0}" '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
     on && NF == 0 {exit}
     on {n = $0; sub(/^[ \t]*\[ */, "", n); sub(/\].*/, "", n);
         name = $0; sub(/^[ \t]*\[[ 0-9]*\][ \t]*/, "", name);
         print name, n + base}' "$work/headers" | sort > "$work/exported-ordinals"
cut -d' ' -f1 "$work/exported-ordinals" > "$work/exported"
if grep -q '^TRELLIS_EXPORT_FN(' "$list"; then
  sed -n 's/^TRELLIS_EXPORT_FN([^,]*,[^,]*, *\([A-Za-z0-9_]*\) *,.*/\1/p' "$list" > "$work/listed-in-order"
else
  grep -v '^$' "$list" > "$work/listed-in-order"
fi
sort "$work/listed-in-order" > "$work/listed"
awk '{print $1, NR}' "$work/listed-in-order" | sort > "$work/listed-ordinals"
echo "exports: $(wc -l < "$work/exported") in the table, $(wc -l < "$work/listed") in the list"
[ -s "$work/exported" ] || fail "no export names found"
if ! diff -u "$work/listed" "$work/exported" > "$work/diff"; then
  fail "export table differs from the list (- missing, + not listed):"
  cat "$work/diff"
fi
if grep -E '^_|@' "$work/exported"; then fail "decorated export names (above)"; fi
if ! diff -u "$work/listed-ordinals" "$work/exported-ordinals" > "$work/diff"; then
  fail "ordinals differ from the places in the list (- list, + DLL):"
  grep '^[-+][A-Za-z]' "$work/diff" | head -20
else
  echo "ordinals: 1 to $(wc -l < "$work/listed-in-order") in the list's order"
fi
# Every function of the export address table has a name: the "[Ordinal/Name
# Pointer] Table" names as many entries as the address table lists functions.
# objdump lists no empty slot (RVA 0, which lld leaves below the first
# ordinal): it exports nothing.
functions=$(awk '/^Export Address Table -- / {on = 1; next}
     on && /^$/ {exit}
     on && /Export RVA|Forwarder RVA/ {n++}
     END {print n + 0}' "$work/headers")
names=$(wc -l < "$work/exported")
if [ "$functions" -ne "$names" ]; then
  fail "$functions functions in the address table but $names names: some are reachable by ordinal only"
fi

# Imports: only DLLs of Windows itself.
grep 'DLL Name:' "$work/headers" | awk '{print $3}' > "$work/imports"
echo "imports: $(tr '\n' ' ' < "$work/imports")"
[ -s "$work/imports" ] || fail "no import table found"
system='^(kernel32|msvcrt|user32|advapi32|shell32|ole32|oleaut32|ws2_32|iphlpapi|ntdll|version|bcrypt|crypt32|psapi|shlwapi|userenv|secur32|api-ms-win-[a-z0-9-]+)\.dll$'
while read -r name; do
  [[ ${name,,} =~ $system ]] || fail "imports $name, which is not a Windows system DLL"
done < "$work/imports"

# Hardening: the DllCharacteristics flags, the oldest Windows in both fields
# that the loader reads, and the stack protector's run-time part, which only
# code built with the protector calls. The oldest Windows is the newest of
# the first versions of the calls it imports: a table of the calls that came
# after Windows XP (5.1), from Microsoft's documentation of each.
awk '/^DllCharacteristics/ {on = 1; next} on && /^[A-Za-z]/ {exit} on {print $1}' "$work/headers" \
  > "$work/characteristics"
for flag in DYNAMIC_BASE NX_COMPAT NO_SEH; do
  grep -qx "$flag" "$work/characteristics" || fail "DllCharacteristics lack $flag"
done
field() { awk -v key="$1" '$1 == key {print $2; exit}' "$work/headers"; }
os="$(field MajorOSystemVersion).$(field MinorOSystemVersion)"
subsystem="$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)"
awk '/^The Import Tables/ {on = 1} /^The Export Tables/ {on = 0}
     on && /^\t[0-9a-f]+\t +[0-9]+  [A-Za-z_]/ {print $3}' "$work/headers" > "$work/calls"
needed=5.1 because="no call newer than Windows XP"
while read -r call since; do
  if grep -qx "$call" "$work/calls" && [ "${since/./}" -gt "${needed/./}" ]; then
    needed=$since because=$call
  fi
done <<'TABLE'
AcquireSRWLockExclusive 6.0
ReleaseSRWLockExclusive 6.0
FlsAlloc 6.0
FlsGetValue 6.0
FlsSetValue 6.0
FlsFree 6.0
GetTickCount64 6.0
GetFileInformationByHandleEx 6.0
InitOnceExecuteOnce 6.0
TryAcquireSRWLockExclusive 6.1
TryAcquireSRWLockShared 6.1
GetSystemTimePreciseAsFileTime 6.2
TABLE
[ -s "$work/calls" ] || fail "no imported calls found"
[ "$os" = "$needed" ] || fail "the operating system version is $os, not $needed ($because)"
[ "$subsystem" = "$needed" ] || fail "the subsystem version is $subsystem, not $needed ($because)"
if ! $stripped; then
  pdb=${dll%.*}.pdb
  "$objdump" -t "$dll" > "$work/symbols"
  : > "$work/publics"
  [ -f "$pdb" ] && llvm-pdbutil dump --publics "$pdb" > "$work/publics"
  if grep -q '___stack_chk_fail$' "$work/symbols"; then
    protector="in the symbol table"
  elif grep -q '`___stack_chk_fail`' "$work/publics"; then
    protector="in the PDB"
  else
    fail "no ___stack_chk_fail in the symbol table or a PDB: the stack protector is off"
  fi
fi
echo "hardening: DllCharacteristics $(field DllCharacteristics), OS $os, subsystem $subsystem${protector:+, stack protector $protector}"

# Version resource: a resource of type 16 (RT_VERSION) whose strings (UTF-16)
# name the product and carry the version.
grep -q 'Entry: ID: 0x000010' "$work/headers" || fail "no version resource in the resource directory"
"$objcopy" -O binary --only-section=.rsrc "$dll" "$work/rsrc.bin"
strings -el "$work/rsrc.bin" > "$work/strings"
after() { awk -v key="$1" 'found {print; exit} $0 == key {found = 1}' "$work/strings"; }
[ "$(after ProductName)" = "Trellis" ] || fail "ProductName is '$(after ProductName)'"
[ "$(after FileVersion)" = "$version" ] || fail "FileVersion is '$(after FileVersion)', not $version"
[ "$(after OriginalFilename)" = "trellis.dll" ] || fail "OriginalFilename is '$(after OriginalFilename)'"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "version '$version' is not four numbers"
[[ "$(after ProductVersion)" =~ ^"$version (commit "[0-9a-f]{12}|"$version (commit unknown" ]] ||
  fail "ProductVersion '$(after ProductVersion)' does not name the version and its commit"
copyright=$(after LegalCopyright)
[ -n "$copyright" ] && grep -qxF "$copyright" "$license" || fail "LegalCopyright '$copyright' is not a line of LICENSE"
echo "version resource: ProductName $(after ProductName), FileVersion $(after FileVersion)," \
  "ProductVersion $(after ProductVersion), LegalCopyright $copyright"

exit $status
