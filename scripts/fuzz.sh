#!/usr/bin/env bash
# Runs each fuzz program of a clang fuzz build for a number of seconds, starting from its
# seed corpus (tests/fuzz/corpus/<target>, read only) and a working corpus kept in the
# build folder. Fails on the first crash, leak, undefined behaviour or time-out; the
# input that caused it is left as <build>/artifacts/<target>-crash-... (add it to the
# seed corpus once the fault is fixed). Prints the executions per second of each target.
#   scripts/fuzz.sh BUILD_DIR SECONDS TARGET...
set -euo pipefail
build=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/artifacts"
summary=()
status=0
for target in "$@"; do
  program="$build/fuzz_$target"
  work="$build/corpus/$target"
  log="$build/fuzz_$target.log"
  mkdir -p "$work"
  echo "fuzz: $target for ${seconds}s" >&2
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/artifacts/$target-" "$work" "$root/tests/fuzz/corpus/$target" \
       >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    summary+=("$(printf '%-14s %8s exec/s %10s runs  ok' "$target" "$rate" "$runs")")
  else
    status=1
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20 >&2 || true
    summary+=("$(printf '%-14s FAILED (see %s)' "$target" "$log")")
  fi
done
printf '%s\n' "${summary[@]}"
exit $status
