#!/usr/bin/env bash
# Builds the MSVC-ABI consumer (tests/fixtures/msvc_consumer) as a screen
# developer with Microsoft's toolchain would, with clang-cl and lld-link:
#   - C for i686-pc-windows-msvc, /W4 /WX, no C runtime (/GS- /Zl, its own
#     entry point, /NODEFAULTLIB), kernel32.lib made with `llvm-dlltool -k`
#     from a short .def
#   - once with /Gd and once with /Gz (stdcall by default)
#   - linked with /SAFESEH against the release folder's lib/trellis.lib
# and runs each under Wine beside the release folder's (stripped) trellis.dll,
# expecting "consumer ok". The program checks the answers itself.
#   msvc_consumer_windows.sh RELEASE_DIR SOURCE_DIR WORK_DIR RUNNER CLANG LLD_LINK DLLTOOL READOBJ
set -euo pipefail
release=$1 source=$2 work=$3 runner=$4 clang=$5 lld_link=$6 dlltool=$7 readobj=$8
fixture=$source/tests/fixtures/msvc_consumer

rm -rf "$work"
mkdir -p "$work"
"$dlltool" -m i386 -k -d "$fixture/kernel32.def" -l "$work/kernel32.lib"
cp "$release/bin/trellis.dll" "$work/"

status=0
for convention in Gd Gz; do
  echo "== clang-cl /$convention, lld-link /SAFESEH"
  obj=$work/consumer-$convention.obj exe=$work/consumer-$convention.exe
  "$clang" --driver-mode=cl --target=i686-pc-windows-msvc /nologo /W4 /WX /Od /GS- /Zl "/$convention" \
    -I "$release/include" -I "$source/src" /c "/Fo$obj" -- "$fixture/consumer.c"
  "$lld_link" /nologo /SAFESEH /NODEFAULTLIB /ENTRY:consumerStart /SUBSYSTEM:CONSOLE /MACHINE:X86 \
    "$obj" "$release/lib/trellis.lib" "$work/kernel32.lib" "/OUT:$exe"
  # It imports trellis.dll by name, and only it and kernel32.dll.
  imports=$("$readobj" --coff-imports "$exe" | awk '/^  Name:/ {print tolower($2)}' | sort | tr '\n' ' ')
  if [ "$imports" != "kernel32.dll trellis.dll " ]; then
    echo "consumer-$convention.exe imports: $imports"
    status=1
    continue
  fi
  out=$(cd "$work" && "$runner" "$(basename "$exe")" | tr -d '\r') || true
  echo "$out"
  [ "$out" = "consumer ok" ] || status=1
done
exit $status
