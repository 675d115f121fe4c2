#!/usr/bin/env bash
# Measures how much CPU an idle console takes: starts rxconsole in a pseudo-terminal of
# 80 x 25 against the receiver simulator (or, with --silent, against a receiver that
# says nothing), answers the two prompts, waits until the start-up is over, lets the
# console sit for IDLE_SECONDS (10) and prints its CPU use (user + system time over wall
# time) as a percentage. It should stay under 1%. A measurement, not a test: the exit
# status is 0 whenever a figure was taken.
#
#   scripts/idle_cpu.sh [--silent] [--program rxconsole6]
#   BIN_DIR=build-other IDLE_SECONDS=20 scripts/idle_cpu.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BIN_DIR:-$root/build}
[[ $bin = /* ]] || bin=$root/$bin
idle=${IDLE_SECONDS:-10}
program=rxconsole
silent=0
while [ $# -gt 0 ]; do
  case $1 in
    --silent) silent=1 ;;
    --program) program=$2; shift ;;
    *) echo "usage: $0 [--silent] [--program rxconsole|rxconsole6]" >&2; exit 2 ;;
  esac
  shift
done
for p in "$program" rxsim; do
  [ -x "$bin/$p" ] || { echo "idle_cpu: $bin/$p not built (make, or set BIN_DIR)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/rxidle.XXXXXX)
sim_pid=
console_script_pid=
cleanup() {
  exec 3>&- || true
  [ -n "$console_script_pid" ] && kill "$console_script_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The receiver's line: the simulator's pseudo-terminal (silent on request).
sim_args=(--channels 6)
[ "$silent" = 1 ] && sim_args+=(--silent)
"$bin/rxsim" "${sim_args[@]}" >"$work/sim.out" 2>"$work/sim.err" </dev/null &
sim_pid=$!
device=
for _ in $(seq 50); do
  device=$(head -n 1 "$work/sim.out" 2>/dev/null || true)
  [ -n "$device" ] && [ -e "$device" ] && break
  device=
  sleep 0.1
done
if [ -z "$device" ]; then
  echo "idle_cpu: rxsim printed no device path" >&2
  exit 1
fi
receiver="rxsim ${sim_args[*]}"

# The console in a pseudo-terminal of its own; its keys come through a fifo.
mkdir "$work/run"
mkfifo "$work/keys"
console_cmd="stty rows 25 cols 80; cd '$work/run'; \
  exec env TERM=xterm-256color LANG=C.UTF-8 RXCONSOLE_COM1='$device' \
  RXCONSOLE_COM2='$work/no-com2' '$bin/$program'"
script -qfec "$console_cmd" /dev/null <"$work/keys" >"$work/screen.out" 2>&1 &
console_script_pid=$!
exec 3>"$work/keys"

console_pid=
for _ in $(seq 50); do
  console_pid=$(pgrep -P "$console_script_pid" | head -n 1 || true)
  [ -n "$console_pid" ] && break
  sleep 0.1
done
[ -n "$console_pid" ] || { echo "idle_cpu: the console did not start" >&2; exit 1; }

# Port prompt, then (rxconsole) the channel prompt: Enter takes the defaults.
sleep 1
printf '\r' >&3
sleep 0.5
[ "$program" = rxconsole ] && printf '\r' >&3
# The start-up takes about 7 s; against a silent receiver the scan adds about 24 s.
settle=9
[ "$silent" = 1 ] && settle=40
sleep "$settle"

# The console must be in its main loop, or the figure means nothing.
expect="Position Channel Status"
[ "$silent" = 1 ] && expect="Enter Command"
grep -q "$expect" "$work/screen.out" ||
  echo "idle_cpu: warning: the console does not show \"$expect\"; is it past its start-up?" >&2

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
[ -r "/proc/$console_pid/stat" ] || { echo "idle_cpu: the console ended early" >&2; exit 1; }
hz=$(getconf CLK_TCK)
t0=$(date +%s.%N)
c0=$(cpu_ticks "$console_pid")
sleep "$idle"
c1=$(cpu_ticks "$console_pid")
t1=$(date +%s.%N)

awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$hz" -v p="$program" \
    -v r="$receiver" -v pid="$console_pid" 'BEGIN {
  wall = t1 - t0; cpu = (c1 - c0) / hz;
  printf "%s idle CPU: %.2f%% (%.2f s of CPU in %.1f s; pid %s; receiver: %s)\n",
         p, 100 * cpu / wall, cpu, wall, pid, r
}'

printf 'quit\r' >&3
for _ in $(seq 30); do
  kill -0 "$console_pid" 2>/dev/null || break
  sleep 0.1
done
