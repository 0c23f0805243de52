#!/usr/bin/env bash
# trellis-host doctor over the installation that the demo stages, and over a
# table of broken copies of it, one fault each: the staged installation
# gives no problem; each copy gives exactly its one finding (with the line
# of the file where there is one) and the exit status that goes with it, in
# the text output and in the JSON output, which must parse.
#   doctor.sh WORK PARTIAL_LIBRARY HOST...
# WORK is a scratch folder (emptied first); PARTIAL_LIBRARY an item-master
# library that lacks a function; HOST... runs trellis-host (on Windows the
# emulator, then trellis-host.exe).
set -uo pipefail
work=$1 partial=$2
shift 2
host=("$@")
case "${host[-1]}" in
  *.exe) windows=1 ledger=CodeLedger.dll ;;
  *) windows=0 ledger=CodeLedger.so ;;
esac

rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The demo stages the sample installation and walks the tour over it, as
# `make demo` does; the doctor must find nothing wrong with it afterwards.
if ! "${host[@]}" demo --stage "$work/demo" > "$work/demo.log" 2>&1; then
  cat "$work/demo.log"
  echo "FAIL: the demo did not run"
  exit 1
fi

# Checks one run of the doctor: its exit status, and its findings against
# the expected one ("-" for none): status, check, fault and line.
#   expect NAME STATUS CHECK FAULT LINE EXIT RUN-PATH [DOCTOR-ARGS...]
expect() {
  local name=$1 status=$2 check=$3 fault=$4 line=$5 exit_status=$6
  shift 6
  local out="$work/$name"
  "${doctor[@]}" doctor "$@" > "$out.txt" 2> "$out.err"
  local text_status=$?
  "${doctor[@]}" doctor "$@" --json > "$out.json" 2>> "$out.err"
  local json_status=$?
  if [ "$text_status" != "$exit_status" ] || [ "$json_status" != "$exit_status" ]; then
    fail "$name: exit status $text_status (text) and $json_status (json), expected $exit_status"
    cat "$out.txt" "$out.err"
    return
  fi
  # The text: exactly one line that is not ok, the expected one, with its
  # line of the file; then the summary.
  local flagged
  flagged=$(grep -v -e '^ok ' -e '^summary: ' "$out.txt")
  if [ "$status" = - ]; then
    if [ -n "$flagged" ]; then
      fail "$name: expected no warning or problem, got:"
      echo "$flagged"
    fi
  else
    if [ "$(printf '%s\n' "$flagged" | grep -c .)" != 1 ] || [[ "$flagged" != "$status "* ]]; then
      fail "$name: expected exactly one $status line, got:"
      cat "$out.txt"
    elif [ "$line" != 0 ] && [[ "$flagged" != *"line $line"* ]]; then
      fail "$name: the $status line does not name line $line: $flagged"
    elif [[ "$flagged" != *"To do: "* ]]; then
      fail "$name: the $status line does not say what to do: $flagged"
    fi
  fi
  if ! tail -n 1 "$out.txt" | grep -q '^summary: '; then
    fail "$name: no summary line at the end"
  fi
  # The JSON parses, and holds exactly that finding besides the ok ones.
  if ! python3 - "$out.json" "$status" "$check" "$fault" "$line" <<'EOF'
import json, sys
path, status, check, fault, line = sys.argv[1:]
with open(path, encoding="utf-8") as f:
    doc = json.load(f)
findings = doc["findings"]
flagged = [f for f in findings if f["status"] != "ok"]
summary = doc["summary"]
assert summary["findings"] == len(findings), summary
assert summary["problems"] == sum(f["status"] == "problem" for f in findings), summary
for f in findings:
    assert set(f) == {"status", "check", "fault", "subject", "path", "line", "detail", "action"}, f
if status == "-":
    assert not flagged, flagged
else:
    assert len(flagged) == 1, flagged
    got = flagged[0]
    want = {"status": status, "check": check, "fault": fault}
    assert {k: got[k] for k in want} == want, (got, want)
    assert str(got["line"]) == line or line == "0", (got["line"], line)
    assert got["action"], got
EOF
  then
    fail "$name: the JSON findings are not the expected ones"
    cat "$out.json"
  fi
}

doctor=("${host[@]}")

# ---- the staged installation: nothing wrong ----------------------------------------
expect staged - - - 0 0 "$work/demo"

# ---- broken copies ---------------------------------------------------------------------
# Each case copies the staged installation to $c and breaks one thing.
copy() {
  c=$work/$1
  rm -rf "$c"
  cp -a "$work/demo" "$c"
}
crlf() { printf '%s\r\n' "$@"; }

# The run path.
expect run-missing problem run-path missing 0 1 "$work/nowhere"
copy run-file && rm -rf "$c" && echo file > "$c"
expect run-file problem run-path not-a-folder 0 1 "$c"
long=$work/$(printf 'd%.0s' {1..80})/$(printf 'e%.0s' {1..80})/$(printf 'f%.0s' {1..80})
mkdir -p "$long" && cp -a "$work/demo" "$long/client"
expect run-too-long problem run-path too-long 0 1 "$long/client"
rm -rf "$work/$(printf 'd%.0s' {1..80})"

# The program's folder.
copy exe-missing
expect exe-missing problem program-folder missing 0 1 "$c" --exe-dir "$c/nowhere"

# INI files: encoding, bytes, presence, duplicates, size.
copy bom && { printf '\xEF\xBB\xBF'; cat "$work/demo/system/appdata.ini"; } > "$c/system/appdata.ini"
expect bom problem ini byte-order-mark 1 1 "$c"
copy utf16 && { printf '\xFF\xFE'; iconv -f CP949 -t UTF-16LE "$work/demo/user/EnvSet.ini"; } > "$c/user/EnvSet.ini"
expect utf16 problem ini utf-16 1 1 "$c"
copy nul-byte && { crlf '[PRODUCT_LIST]' '001=A'; printf '002=B\0C\r\n'; } > "$c/system/productName.ini"
expect nul-byte problem ini nul-byte 3 1 "$c"
copy missing && rm "$c/system/BranchName.ini"
expect missing problem ini missing 0 1 "$c"
copy unreadable && rm "$c/system/productName.ini" && mkdir "$c/system/productName.ini"
expect unreadable problem ini unreadable 0 1 "$c"
copy duplicate-section && crlf '[SEED]' 'PROD_KEY=0123456789ABCDEF' >> "$c/system/appdata.ini"
expect duplicate-section problem ini duplicate-section 11 1 "$c"
copy duplicate-key && crlf '[LINKDATA]' 'TRACE=1' 'trace=0' > "$c/user/EnvSet.ini"
expect duplicate-key problem ini duplicate-key 3 1 "$c"
copy too-large && for i in $(seq 1 20000); do crlf "; padding line $i of a file that grew past what the cache keeps"; done >> "$c/system/productName.ini"
expect too-large problem ini too-large 0 1 "$c"
copy stray-line && crlf '[LINKDATA]' 'TRACE=1' 'IsFixedOrder 0' > "$c/user/EnvSet.ini"
expect stray-line warning ini stray-line 3 0 "$c"

# The account list file.
list() { crlf '[ACCOUNTINFO]' "$@" > "$c/user/AccountList.ini"; }
copy account-number && list 'SaveAccountHistory=0' '[ACCOUNT_FIXED_LIST]' '00=00112345678' '01=0021234567'
expect account-number problem accounts account-number 5 1 "$c"
copy account-key && list '[ACCOUNT_LIST]' '00=00112345678' '1=00212345679'
expect account-key problem accounts key-name 4 1 "$c"
copy account-count && list '[UNUSED_ACCOUNT_LIST]' 'COUNT=2' '00=00312345670'
expect account-count problem accounts count 3 1 "$c"
copy account-no-count && list '[UNUSED_ACCOUNT_LIST]' '00=00312345670'
expect account-no-count problem accounts count 0 1 "$c"
copy save-history && list 'SaveAccountHistory=yes'
expect save-history problem accounts save-account-history 2 1 "$c"
copy notation && list 'AccountNotation=7'
expect notation problem accounts account-notation 2 1 "$c"
copy padded-unused && list '[UNUSED_ACCOUNT_LIST]' 'COUNT=1' "00=\"00312345670 \""
expect padded-unused - - - 0 0 "$c"

# Settings.
copy seed && sed -i 's/^DEV_KEY=.*/DEV_KEY=SHORTKEY\r/' "$c/system/appdata.ini"
expect seed problem seed key-length 10 1 "$c"
copy keywords && sed -i 's/^FAST_QUOTE=.*/FAST_QUOTE=10.0.0.5, 10.0.0.7\r/' "$c/system/appdata.ini"
expect keywords problem keywords keyword-list 4 1 "$c"
copy keywords-all && sed -i 's/^NEW_ORDER_SCREEN=.*/NEW_ORDER_SCREEN=ALL\r/' "$c/system/appdata.ini"
expect keywords-all problem keywords keyword-list 3 1 "$c"
copy trace && crlf '[LINKDATA]' 'TRACE=on' > "$c/user/EnvSet.ini"
expect trace problem trace not-a-number 2 1 "$c"
copy pc-time && crlf '[OPTION]' 'USE_PC_TIME=yes' > "$c/bin/User/CommData.ini"
expect pc-time problem use-pc-time not-a-number 2 1 "$c"

# The item-master library.
copy ledger-missing && rm -f "$c/Common/CodeLedger."*
expect ledger-missing problem item-master missing 0 1 "$c"
copy ledger-garbage && echo "not a library" > "$c/Common/$ledger"
expect ledger-garbage problem item-master load 0 1 "$c"
copy ledger-partial && cp "$partial" "$c/Common/$ledger" || fail "ledger-partial: no $partial"
expect ledger-partial problem item-master function 0 1 "$c"

# Writable places.
copy errors-missing && rm -rf "$c/Errors"
expect errors-missing problem writable missing 0 1 "$c"
copy errors-file && rm -rf "$c/Errors" && echo file > "$c/Errors"
expect errors-file problem writable not-a-folder 0 1 "$c"
copy user-missing && rm -rf "$c/user"
expect user-missing problem writable missing 0 1 "$c"
if [ "$windows" = 0 ] && [ "$(id -u)" != 0 ]; then
  # Permissions stop everybody but the superuser.
  copy errors-read-only && chmod 555 "$c/Errors"
  expect errors-read-only problem writable not-writable 0 1 "$c"
  chmod 755 "$c/Errors"
fi

# Leftovers of a writer that was killed (no process 99999 holds the file),
# and on Linux the file of a writer that still runs (it holds the lock).
copy leftover && echo half > "$c/user/EnvSet.ini.99999.0badc0de.tmp"
expect leftover problem leftovers killed-writer 0 1 "$c"
if [ "$windows" = 0 ]; then
  copy writing && tmp="$c/user/EnvSet.ini.$$.0123abcd.tmp" && echo half > "$tmp"
  # The lock's holder is the one process killed below (no child of flock
  # is left holding the lock, or the test's output, for the minute).
  flock --no-fork "$tmp" sleep 60 > /dev/null 2>&1 &
  holder=$!
  inode=$(stat -c %i "$tmp")
  for _ in $(seq 1 100); do grep -q "FLOCK.*:$inode " /proc/locks && break; sleep 0.1; done
  expect writing - - - 0 0 "$c"
  kill "$holder" 2> /dev/null
  wait "$holder" 2> /dev/null
fi

# The protection program.
copy protection && rm "$c/ZeradODE.exe"
expect protection problem protection-program missing 0 1 "$c"

# ---- Windows only ----------------------------------------------------------------------------
if [ "$windows" = 1 ]; then
  # A run path of 215 characters ("Z:" and the folder's own path under
  # Wine): every file can be read, but the account list file is written
  # through a temporary file whose path would pass 259 characters.
  real=$(cd "$work" && pwd)
  room=$((215 - 2 - ${#real} - 1))
  rel=
  while [ "$room" -gt 100 ]; do rel+=$(printf 'w%.0s' {1..99})/; room=$((room - 100)); done
  rel+=$(printf 'x%.0s' $(seq 1 "$room"))
  mkdir -p "$work/$(dirname "$rel")" && cp -a "$work/demo" "$work/$rel"
  expect run-write-room problem run-path too-long-for-writes 0 1 "$real/$rel"
  rm -rf "$work/${rel%%/*}"

  copy dll-missing && rm "$c/bin/trellis.dll"
  expect dll-missing problem trellis-dll missing 0 1 "$c"
  copy dll-other && cp "$c/Common/CodeLedger.dll" "$c/bin/trellis.dll"
  expect dll-other problem trellis-dll not-trellis 0 1 "$c"
  # The same DLL with another file version in its version resource.
  copy dll-version && python3 - "$c/bin/trellis.dll" <<'EOF'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = data.find(struct.pack("<I", 0xFEEF04BD))
assert at >= 0, "no VS_FIXEDFILEINFO"
# dwSignature, dwStrucVersion, dwFileVersionMS: major 9.
data[at + 8:at + 12] = struct.pack("<I", 9 << 16)
open(path, "wb").write(bytes(data))
EOF
  expect dll-version problem trellis-dll other-version 0 1 "$c"

  if [ "$(basename "${host[0]}")" = wine-run ]; then
    # The code page both ways: 949 under the Korean locale above; another
    # locale gives another ANSI code page.
    doctor=(env WINEPREFIX="${TRELLIS_WINEPREFIX:-${HOME:-/tmp}/.cache/trellis/wine}"
      WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES=mscoree,mshtml= LANG=C.UTF-8 LC_ALL=C.UTF-8
      timeout --kill-after=10 300 wine "${host[-1]}")
    expect code-page problem code-page not-949 0 1 "$work/demo"

    # The Windows version both ways: the Windows of the prefix above, and
    # Windows XP, which Wine reports to a program of a name set so for it.
    xp=trellis-doctor-xp.exe
    key="HKCU\\Software\\Wine\\AppDefaults\\$xp"
    mkdir -p "$work/xp" && cp "${host[-1]}" "$work/xp/$xp"
    if "${host[@]:0:${#host[@]}-1}" reg add "$key" /v Version /t REG_SZ /d winxp /f > /dev/null 2>&1; then
      doctor=("${host[@]:0:${#host[@]}-1}" "$work/xp/$xp")
      expect windows-version problem windows-version unsupported 0 1 "$work/demo"
      "${host[@]:0:${#host[@]}-1}" reg delete "$key" /f > /dev/null 2>&1
    else
      fail "windows-version: cannot set the Windows version of $xp in the Wine prefix"
    fi
    doctor=("${host[@]}")
  fi
fi

if [ "$failures" != 0 ]; then
  echo "$failures case(s) failed; the outputs are in $work"
  exit 1
fi
echo "doctor: every case gives its finding"
