#!/usr/bin/env bash
# Soak test: the simulator with noise between frames and every Nth frame corrupted runs
# against the console (in tmux, 80 x 25) for MINUTES, with six outputs a second asked
# for. Prints the frames that arrived, the frames the console dropped, the bad data,
# the console's resident memory at the start and the end and its CPU time per frame,
# so that a leak or a slowdown shows.
#   scripts/soak.sh MINUTES [CORRUPT_EVERY]     (builds with `make` first)
# Counting: the console records the raw capture of every byte it took (bin) and the
# position and extension logs (one row per Ba and Bk frame). A frame that arrived whole
# is one of the capture with its table length, checksum and line end; one that the
# console dropped is a whole Ba or Bk frame of the capture without its log row.
set -euo pipefail
minutes=${1:?usage: scripts/soak.sh MINUTES [CORRUPT_EVERY]}
corrupt=${2:-25}
root=$(cd "$(dirname "$0")/.." && pwd)
make -C "$root" --no-print-directory all >/dev/null
work=$(mktemp -d /tmp/rxsoak.XXXXXX)
session=rxsoak$$
sim_pid=
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ "${RX_SOAK_KEEP:-0}" = 1 ] || rm -rf "$work"
}
trap cleanup EXIT

"$root/build/rxsim" --noise --corrupt "$corrupt" --seed 7 >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
device=$(head -1 "$work/sim.out")
[ -n "$device" ] || { echo "soak: the simulator named no device" >&2; exit 1; }

tmux new-session -d -s "$session" -x 80 -y 25 \
  "cd '$work' && exec env RXCONSOLE_COM1='$device' TERM=xterm-256color '$root/build/rxconsole'"
console_pid=$(tmux display-message -p -t "$session" '#{pane_pid}')
screen() { tmux capture-pane -p -t "$session"; }
wait_for() {  # text, seconds
  for _ in $(seq $(($2 * 10))); do screen | grep -qF "$1" && return 0; sleep 0.1; done
  echo "soak: no \"$1\" on the screen:" >&2; screen >&2; exit 1
}
type_line() { tmux send-keys -t "$session" -l "$1"; tmux send-keys -t "$session" Enter; sleep 0.3; }

wait_for "Enter Comm. Port" 10
tmux send-keys -t "$session" Enter
wait_for "6 or 8 Channel" 10
tmux send-keys -t "$session" Enter
wait_for "Enter Command:" 30
for line in "record pos" "record ext" "record bin" "pos 1" "vis 1" "dop 1" "rng 1" "cor 1" \
            "ext 1"; do
  type_line "$line"
done

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$console_pid/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$console_pid/stat"; }
sleep 5
rss_start=$(rss_kb)
cpu_start=$(cpu_ticks)
start_s=$(date +%s)
echo "soak: ${minutes} min against $device (console pid $console_pid, every ${corrupt}th frame corrupted)" >&2
sleep $((minutes * 60))
rss_end=$(rss_kb)
cpu_end=$(cpu_ticks)
elapsed=$(($(date +%s) - start_s))
# The console still answers keys; the outputs stop before the files close.
for line in "pos 0" "vis 0" "dop 0" "rng 0" "cor 0" "ext 0"; do type_line "$line"; done
sleep 3
for line in "record pos c" "record ext c" "record bin c"; do type_line "$line"; done
type_line "quit"
for _ in $(seq 100); do kill -0 "$console_pid" 2>/dev/null || break; sleep 0.1; done

python3 - "$root/src/link/messages.def" "$work" "$rss_start" "$rss_end" \
  "$((cpu_end - cpu_start))" "$(getconf CLK_TCK)" "$elapsed" <<'PY'
import glob, os, re, sys
table_source, work, rss_start, rss_end, ticks, hz, elapsed = sys.argv[1:]
lengths = {ident.encode(): int(n) for ident, n in
           re.findall(r"^RX_MESSAGE\((\w\w), *(\d+),", open(table_source).read(), re.M)}
if len(lengths) != 126:
    sys.exit(f"soak: read {len(lengths)} messages from {table_source}, not 126")
def one(pattern):
    found = glob.glob(os.path.join(work, pattern))
    return open(found[0], "rb").read() if found else b""
capture = one("*.bin")
whole, bad, by_id, i = 0, 0, {}, 0
while True:
    i = capture.find(b"@@", i)
    if i < 0 or i + 4 > len(capture):
        break
    ident = capture[i + 2:i + 4]
    n = lengths.get(ident)
    if n is None:
        i += 1
        continue
    f = capture[i:i + n]
    check = 0
    for byte in f[2:-3]:
        check ^= byte
    if len(f) == n and f[-3] == check and f[-2:] == b"\r\n":
        whole += 1
        by_id[ident] = by_id.get(ident, 0) + 1
        i += n
    else:
        bad += 1
        i += 2
def rows(pattern):
    text = one(pattern).decode("latin-1").splitlines()
    return max(0, len([t for t in text if t.strip()]) - 1)
logged = rows("*.pos") + rows("*.ext")
expected = by_id.get(b"Ba", 0) + by_id.get(b"Bk", 0)
cpu_s = int(ticks) / int(hz)
print(f"minutes run:         {int(elapsed) / 60:.1f}")
print(f"bytes taken:         {len(capture)}")
print(f"frames received:     {whole} whole (Ba {by_id.get(b'Ba', 0)}, Bk {by_id.get(b'Bk', 0)})")
print(f"frames dropped:      {expected - logged} (of {expected} Ba and Bk frames, {logged} log rows)")
print(f"bad data:            {bad} frames cut or with a wrong checksum")
print(f"resident memory:     {rss_start} kB at start, {rss_end} kB at end")
print(f"CPU:                 {cpu_s:.2f} s, {1e6 * cpu_s / max(whole, 1):.1f} us per frame")
sys.exit(0 if expected == logged and whole > 0 else 1)
PY
