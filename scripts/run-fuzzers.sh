#!/usr/bin/env bash
# Runs each fuzz harness for a bounded time over its seed corpus and prints,
# per harness, the runs, the coverage (libFuzzer's cov and ft) and whether it
# crashed. Usage: run-fuzzers.sh BUILD_DIR SECONDS [NAME...]
# New inputs go to BUILD_DIR/fuzz/corpus/NAME, crash inputs to
# BUILD_DIR/fuzz/crashes/; the committed seeds in fuzz/corpus are only read.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
shift 2
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/*_fuzzer.cpp; do n=$(basename "$f" .cpp); names+=("${n%_fuzzer}"); done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
summary=()
for name in "${names[@]}"; do
  exe="$build/fuzz/${name}_fuzzer"
  work="$build/fuzz/corpus/$name"
  crashes="$build/fuzz/crashes"
  log="$build/fuzz/$name.log"
  mkdir -p "$work" "$crashes"
  if [ ! -x "$exe" ]; then
    summary+=("$(printf '%-20s missing: %s not built' "$name" "$exe")")
    failed=1
    continue
  fi
  start=$(date +%s)
  # Timeouts and out-of-memory count as failures as much as crashes.
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/$name-" "$work" "fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  elapsed=$(( $(date +%s) - start ))
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*')
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*')
  result=ok
  if [ $status -ne 0 ]; then
    result="CRASH (exit $status, see $log)"
    failed=1
  fi
  summary+=("$(printf '%-20s %5ss  runs %-10s cov %-6s ft %-6s %s' "$name" "$elapsed" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result")")
done
echo
echo "fuzz summary (${seconds}s each):"
printf '  %s\n' "${summary[@]}"
exit $failed
