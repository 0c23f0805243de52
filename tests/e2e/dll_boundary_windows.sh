#!/usr/bin/env bash
# Checks the built trellis.dll from outside, with the MinGW binutils:
#   - its export table names exactly the exports of the list, undecorated
#     (no leading underscore, no @N), and nothing is exported by ordinal only
#   - it imports Windows system DLLs only: the C++ runtime, libgcc and the
#     thread library are linked in, so the DLL runs on a bare client PC
#   - it carries a version resource with the product name and file version
#   dll_boundary_windows.sh OBJDUMP OBJCOPY DLL EXPORT_LIST VERSION
# EXPORT_LIST is the library's export list (src/exports/export_list.h, one
# TRELLIS_EXPORT_FN(part, result, name, ...) entry a line) or a file of
# names, one a line.
set -euo pipefail
objdump=$1 objcopy=$2 dll=$3 list=$4 version=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

"$objdump" -p "$dll" > "$work/headers"

# Exports: the "[Ordinal/Name Pointer] Table" lists one "[ N] Name" a line.
awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
     on && NF == 0 {exit}
     on {sub(/^[ \t]*\[[ 0-9]*\][ \t]*/, ""); print}' "$work/headers" | sort > "$work/exported"
if grep -q '^TRELLIS_EXPORT_FN(' "$list"; then
  sed -n 's/^TRELLIS_EXPORT_FN([^,]*,[^,]*, *\([A-Za-z0-9_]*\) *,.*/\1/p' "$list" | sort > "$work/listed"
else
  grep -v '^$' "$list" | sort > "$work/listed"
fi
echo "exports: $(wc -l < "$work/exported") in the table, $(wc -l < "$work/listed") in the list"
[ -s "$work/exported" ] || fail "no export names found"
if ! diff -u "$work/listed" "$work/exported" > "$work/diff"; then
  fail "export table differs from the list (- missing, + not listed):"
  cat "$work/diff"
fi
if grep -E '^_|@' "$work/exported"; then fail "decorated export names (above)"; fi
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

# Version resource: a resource of type 16 (RT_VERSION) whose strings (UTF-16)
# name the product and carry the version.
grep -q 'Entry: ID: 0x000010' "$work/headers" || fail "no version resource in the resource directory"
"$objcopy" -O binary --only-section=.rsrc "$dll" "$work/rsrc.bin"
strings -el "$work/rsrc.bin" > "$work/strings"
after() { awk -v key="$1" 'found {print; exit} $0 == key {found = 1}' "$work/strings"; }
[ "$(after ProductName)" = "Trellis" ] || fail "ProductName is '$(after ProductName)'"
[ "$(after FileVersion)" = "$version" ] || fail "FileVersion is '$(after FileVersion)', not $version"
[ "$(after OriginalFilename)" = "trellis.dll" ] || fail "OriginalFilename is '$(after OriginalFilename)'"
echo "version resource: ProductName $(after ProductName), FileVersion $(after FileVersion)"

exit $status
