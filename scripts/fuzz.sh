#!/usr/bin/env bash
# Runs the fuzz programs of a clang fuzz build for a number of seconds each, in parallel
# (one core each, at most JOBS at once: FUZZ_JOBS, default the cores there are), each
# from its seed corpus (tests/fuzz/corpus/<target>, read only) and a working corpus kept
# in the build folder, with the length limit of its row in tests/fuzz/targets.txt. Fails
# on any crash, leak, undefined behaviour or time-out; the input that caused it is left
# as <build>/artifacts/<target>-crash-... (add it to the seed corpus once the fault is
# fixed). Prints each target's executions, coverage and corpus growth at the end.
#   scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]      (default: every row of the table)
#
#   scripts/fuzz.sh --coverage BUILD_DIR [TARGET...]
# runs the replay programs of a coverage build (clang, -fprofile-instr-generate
# -fcoverage-mapping) over the seed corpora and the working corpora of the fuzz build
# and prints the line coverage of every source file they reach.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
table="$root/tests/fuzz/targets.txt"
rows() { awk '/^[a-z]/ {print $1, $2}' "$table"; }
max_len_of() { rows | awk -v t="$1" '$1 == t {print $2}'; }

if [ "${1:-}" = "--coverage" ]; then
  # Absolute: rxlog's target works in a scratch directory, where a relative profile would
  # be written and removed.
  build=$(cd "$2" && pwd)
  shift 2
  [ $# -gt 0 ] || set -- $(rows | awk '{print $1}')
  profiles="$build/profiles"
  rm -rf "$profiles"
  mkdir -p "$profiles"
  objects=()
  for target in "$@"; do
    program="$build/tests/fuzz/replay_$target"
    inputs=("$root/tests/fuzz/corpus/$target")
    [ -d "$root/build/fuzz/corpus/$target" ] && inputs+=("$root/build/fuzz/corpus/$target")
    LLVM_PROFILE_FILE="$profiles/$target.profraw" \
      "$program" "${inputs[@]}" >/dev/null 2>&1 || echo "coverage: $target failed" >&2
    objects+=(-object "$program")
  done
  llvm-profdata merge -o "$profiles/all.profdata" "$profiles"/*.profraw
  llvm-cov report -instr-profile="$profiles/all.profdata" "${objects[@]:1}" \
    -ignore-filename-regex='(/usr/|tests/)' 2>/dev/null |
    awk 'NR > 2 && ($1 ~ /^(src|sim|apps)\// || $1 == "TOTAL") {printf "%-44s %6s %8s\n", $1, $8, $10}'
  exit 0
fi

mkdir -p "$1/artifacts"
# Absolute: a target may change its working directory (rxlog's works in a scratch one).
build=$(cd "$1" && pwd)
seconds=$2
shift 2
[ $# -gt 0 ] || set -- $(rows | awk '{print $1}')
jobs=${FUZZ_JOBS:-$(nproc)}

run_one() {  # target: fuzzes it, leaves its log
  local target=$1
  local work="$build/corpus/$target"
  mkdir -p "$work"
  # -close_fd_mask=3: what a target writes itself (rxlog's JSON and summaries) would only
  # slow it down; libFuzzer and the sanitizers still report on their own copy of stderr.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz_$target" -max_total_time="$seconds" -max_len="$(max_len_of "$target")" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -close_fd_mask=3 \
    -artifact_prefix="$build/artifacts/$target-" "$work" "$root/tests/fuzz/corpus/$target" \
    >"$build/fuzz_$target.log" 2>&1
}

echo "fuzz: $# targets for ${seconds}s each, $jobs at a time" >&2
declare -A pids
status=0
for target in "$@"; do
  [ -n "$(max_len_of "$target")" ] || { echo "fuzz: no row for $target in $table" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$target" &
  pids[$target]=$!
done
declare -A result
for target in "$@"; do
  if wait "${pids[$target]}"; then result[$target]=ok; else result[$target]=FAILED; status=1; fi
done

printf '%-14s %12s %9s %8s %8s %16s  %s\n' target executions exec/s cov ft corpus result
for target in "$@"; do
  log="$build/fuzz_$target.log"
  # A target that failed may have printed its statistics twice (at the fault and at exit).
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  # "#N INITED cov: C ft: F corp: N/..." at the start, the last such line at the end.
  first=$(grep -m1 -E '^#[0-9]+[[:space:]]+INITED' "$log" || true)
  last=$(grep -E '^#[0-9]+[[:space:]]+(DONE|NEW|REDUCE|pulse|INITED)' "$log" | tail -1 || true)
  field() { sed -n "s/.* $1: \([0-9]*\).*/\1/p" <<<"$2"; }
  corpus="$(field corp "$first")->$(field corp "$last")"
  printf '%-14s %12s %9s %8s %8s %16s  %s\n' "$target" "${runs:--}" "${rate:--}" \
    "$(field cov "$last")" "$(field ft "$last")" "$corpus" "${result[$target]}"
  if [ "${result[$target]}" != ok ]; then
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20 >&2 || true
    echo "  (see $log)" >&2
  fi
done
exit $status
