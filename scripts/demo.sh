#!/usr/bin/env bash
# Tries the console against the receiver simulator: starts build/rxsim on a new
# pseudo-terminal, runs build/rxconsole on it in this terminal, and stops the simulator
# when the console ends. Answer the two start-up prompts with Enter, Enter.
#   DEMO_ARGS   options for the simulator, e.g. DEMO_ARGS="--channels 8 --noise";
#               --ntrip (or --ntrip=rtcm2, --ntrip=msm) adds the simulator's reference
#               station behind a local NTRIP caster (RTKLIB's str2str) on 127.0.0.1:
#               $DEMO_NTRIP_PORT (default 21101), the receiver's fixes carry the sky's
#               errors, and the console forwards the caster's corrections to it
#   BUILD_DIR   where the programs are (default: build)
#   DEMO_VIA    "rfc2217" or "tcp": serve the simulator's line with ser2net on
#               127.0.0.1:$DEMO_PORT (default 20017) and point the console at it
# The console runs in $BUILD_DIR/demo, where its files (GPS_DFLT.DTA, record files) stay;
# the simulator lists the frames it receives in $BUILD_DIR/demo/rxsim.log, and
# pages.cmd there asks for the data of the pages that no function key requests.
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

read -r -a given_args <<<"${DEMO_ARGS:-}"
sim_args=()
ntrip_format=""
for arg in "${given_args[@]}"; do
  case $arg in
    --ntrip) ntrip_format=rtcm3 ;;
    --ntrip=*) ntrip_format=${arg#--ntrip=} ;;
    *) sim_args+=("$arg") ;;
  esac
done
workdir="$build/demo"
mkdir -p "$workdir"
# The first time, the reference point is the centre of the simulator's track, so that
# the position page shows offsets of a few hundred metres.
if [[ ! -e "$workdir/GPS_DFLT.DTA" ]]; then
  printf '%s' "0.82903139469731, 0.14835298641952, 400.00000000000000" >"$workdir/GPS_DFLT.DTA"
fi
# The pages of Ctrl+F2 to Ctrl+F5 and F9 show what earlier requests brought; `run pages.cmd`
# makes those requests (alert planning for now, here; alert8 is answered by 8 channels).
if [[ ! -e "$workdir/pages.cmd" ]]; then
  {
    date -u '+alert %-m %-d %Y %-H %-M 0 0 47 30 0 8 30 0 400 5'
    date -u '+alert8 %-m %-d %Y %-H %-M 0 0 47 30 0 8 30 0 400 5'
    printf '%s\n' "bcncmd d" "fullnav 1" "cclogic1 1" "cclogic2 1 1 2"
  } >"$workdir/pages.cmd"
fi
device_file=$(mktemp)
sim_pid=""
server_pid=""

station_pid=""
caster_pid=""

# shellcheck disable=SC2317  # called by the trap
stop_simulator() {
  for pid in "$caster_pid" "$station_pid"; do
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  caster_pid=""
  station_pid=""

  if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=""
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

if [[ -n $ntrip_format ]]; then
  if ! command -v str2str >/dev/null; then
    echo "demo: str2str is missing (Debian package rtklib; make installs it as root)" >&2
    exit 1
  fi
  caster_port=${DEMO_NTRIP_PORT:-21101}
  station_port=$((caster_port + 1))
  "$build/rxsim" --station "$ntrip_format" --listen "$station_port" >/dev/null \
    2>"$workdir/station.log" </dev/null &
  station_pid=$!
  str2str -in "tcpcli://127.0.0.1:$station_port" \
    -out "ntripc://demo:demo@:$caster_port/SIM:Near the track;RTCM;1004(1);2;GPS;SIM;CHE;47.53;8.54;0;0" \
    -b 1 -r 1000 >"$workdir/caster.log" 2>&1 </dev/null &
  caster_pid=$!
  sim_args+=(--ranging-errors --gps-time)
  export RXCONSOLE_NTRIP="ntrip://127.0.0.1:$caster_port/SIM" RXCONSOLE_NTRIP_USER=demo \
    RXCONSOLE_NTRIP_PASSWORD=demo
fi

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

com1="$device"
via=${DEMO_VIA:-}
if [[ -n $via ]]; then
  port=${DEMO_PORT:-20017}
  case $via in
    rfc2217) accepter="telnet(rfc2217),tcp,127.0.0.1,$port" ;;
    tcp) accepter="tcp,127.0.0.1,$port" ;;
    *)
      echo "demo: DEMO_VIA is rfc2217 or tcp, not $via" >&2
      exit 1
      ;;
  esac
  if ! command -v ser2net >/dev/null; then
    echo "demo: ser2net is missing (make installs it as root)" >&2
    exit 1
  fi
  printf '%s\n' '%YAML 1.1' '---' 'connection: &demo' "  accepter: $accepter" \
    "  connector: serialdev,$device,9600n81,local" '  options:' '    kickolduser: true' \
    >"$workdir/ser2net.yaml"
  # -n: in the foreground, -u: no UUCP lock files.
  ser2net -n -u -c "$workdir/ser2net.yaml" -P "$workdir/ser2net.pid" \
    >"$workdir/ser2net.log" 2>&1 </dev/null &
  server_pid=$!
  sleep 0.5
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "demo: ser2net did not start:" >&2
    cat "$workdir/ser2net.log" >&2
    exit 1
  fi
  com1="$via://127.0.0.1:$port"
fi

cd "$workdir"
status=0
RXCONSOLE_COM1="$com1" "$build/rxconsole" || status=$?
exit "$status"
