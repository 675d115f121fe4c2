#!/usr/bin/env bash
# Tries the console against the receiver simulator: starts build/rxsim on a new
# pseudo-terminal, runs build/rxconsole on it in this terminal, and stops the simulator
# when the console ends. Answer the two start-up prompts with Enter, Enter.
#   DEMO_ARGS   options for the simulator, e.g. DEMO_ARGS="--channels 8 --noise"
#   BUILD_DIR   where the programs are (default: build)
# The console runs in $BUILD_DIR/demo, where its files (GPS_DFLT.DTA, record files) stay;
# the simulator lists the frames it receives in $BUILD_DIR/demo/rxsim.log.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-build}
[[ $build = /* ]] || build="$root/$build"
for program in rxsim rxconsole; do
  if [[ ! -x "$build/$program" ]]; then
    echo "demo: $build/$program is missing; run make first" >&2
    exit 1
  fi
done

read -r -a sim_args <<<"${DEMO_ARGS:-}"
workdir="$build/demo"
mkdir -p "$workdir"
# The first time, the reference point is the centre of the simulator's track, so that
# the position page shows offsets of a few hundred metres.
if [[ ! -e "$workdir/GPS_DFLT.DTA" ]]; then
  printf '%s' "0.82903139469731, 0.14835298641952, 400.00000000000000" >"$workdir/GPS_DFLT.DTA"
fi
device_file=$(mktemp)
sim_pid=""

# shellcheck disable=SC2317  # called by the trap
stop_simulator() {
  if [[ -n $sim_pid ]] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  sim_pid=""
  rm -f "$device_file"
}
trap stop_simulator EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$build/rxsim" --verbose "${sim_args[@]}" >"$device_file" 2>"$workdir/rxsim.log" </dev/null &
sim_pid=$!

# The simulator prints the device path as its first line.
device=""
for _ in $(seq 50); do
  device=$(head -n 1 "$device_file" 2>/dev/null || true)
  [[ -n $device ]] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "demo: the simulator did not start:" >&2
    cat "$workdir/rxsim.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [[ -z $device ]]; then
  echo "demo: the simulator printed no device" >&2
  exit 1
fi

cd "$workdir"
status=0
RXCONSOLE_COM1="$device" "$build/rxconsole" || status=$?
exit "$status"
