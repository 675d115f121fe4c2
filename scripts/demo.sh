#!/usr/bin/env bash
# Tries the console against the receiver simulator: starts build/rxsim on a new
# pseudo-terminal, runs build/rxconsole on it in this terminal, and stops the simulator
# when the console ends. Answer the two start-up prompts with Enter, Enter.
#   DEMO_ARGS   options for the simulator, e.g. DEMO_ARGS="--channels 8 --noise"
#   BUILD_DIR   where the programs are (default: build)
# The console's files (GPS_DFLT.DTA, record files) go to $BUILD_DIR/demo.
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

"$build/rxsim" "${sim_args[@]}" >"$device_file" 2>"$workdir/rxsim.log" </dev/null &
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
