#!/usr/bin/env bash
# Soak test: the simulator with noise between frames and frames corrupted at random runs
# against the console (in tmux, 80 x 25) for MINUTES, with six outputs a second asked
# for. Prints, for every message that arrived, the frames the simulator sent, how many
# of them it corrupted and how many whole ones the console dropped, then the console's
# resident memory at the start and the end and its CPU time per frame, so that a leak,
# a loss or a slowdown shows.
#   scripts/soak.sh MINUTES [CORRUPT]     (builds with `make` first)
# CORRUPT: on average one frame in CORRUPT has a wrong checksum, chosen at random from a
# fixed seed (default 25), so that the corruption falls on every message alike however
# many messages a second are asked for.
# Counting: the simulator tallies the frames it sent and corrupted by message (SIGUSR1 once
# the logs have begun, --summary at the end); the console records the all-frames log (one
# line per whole frame it took) and the position, range and extension logs (one row per
# Ba, Bg and Bk). A frame that the console dropped is a whole frame sent in between
# without its line or row.
set -euo pipefail
minutes=${1:?usage: scripts/soak.sh MINUTES [CORRUPT]}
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

"$root/build/rxsim" --noise --corrupt-random "$corrupt" --seed 7 --summary \
  >"$work/sim.out" 2>"$work/sim.err" &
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
# The start-up goes on behind the prompt (the receiver's clock, date and datum set and
# answered, the position output started): it is not counted. The position output stops
# for the moment, so that no frame is under way while the counting starts.
sleep 10
type_line "pos 0"
sleep 2
# The logs first, then the simulator's tally so far (the start-up's answers, some of them
# at speeds the console was not listening at), then the outputs: what the simulator sends
# from here on is counted against the logs.
for line in "record all" "record pos" "record rng" "record ext"; do type_line "$line"; done
sleep 1
kill -USR1 "$sim_pid"
for _ in $(seq 50); do grep -q "^frames sent by message:" "$work/sim.err" && break; sleep 0.1; done
for line in "pos 1" "vis 1" "dop 1" "rng 1" "cor 1" "ext 1"; do type_line "$line"; done

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$console_pid/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$console_pid/stat"; }
sleep 5
rss_start=$(rss_kb)
cpu_start=$(cpu_ticks)
start_s=$(date +%s)
echo "soak: ${minutes} min against $device (console pid $console_pid, one frame in ${corrupt} corrupted at random)" >&2
sleep $((minutes * 60))
rss_end=$(rss_kb)
cpu_end=$(cpu_ticks)
elapsed=$(($(date +%s) - start_s))
# The console still answers keys; the outputs stop before the files close.
for line in "pos 0" "vis 0" "dop 0" "rng 0" "cor 0" "ext 0"; do type_line "$line"; done
sleep 3
for line in "record all c" "record pos c" "record rng c" "record ext c"; do type_line "$line"; done
type_line "quit"
for _ in $(seq 100); do kill -0 "$console_pid" 2>/dev/null || break; sleep 0.1; done
# The simulator's tally comes when it ends.
kill -TERM "$sim_pid"
wait "$sim_pid" || true
sim_pid=

python3 - "$root/src/link/messages.def" "$work" "$rss_start" "$rss_end" \
  "$((cpu_end - cpu_start))" "$(getconf CLK_TCK)" "$elapsed" <<'PY'
import glob, os, re, sys
table_source, work, rss_start, rss_end, ticks, hz, elapsed = sys.argv[1:]
rows = re.findall(r"^RX_MESSAGE\((\w\w), *(\d+),.*LOG\(([^)]*)\)\)", open(table_source).read(), re.M)
if len(rows) != 126:
    sys.exit(f"soak: read {len(rows)} messages from {table_source}, not 126")
in_all_log = {ident for ident, _, logs in rows if "all" in [w.strip() for w in logs.split(",")]}
def one(pattern):
    found = glob.glob(os.path.join(work, pattern))
    return open(found[0], "rb").read().decode("latin-1") if found else ""
# The tally when the logs had begun, and the one at the end: the difference is what the
# logs should hold.
tallies = []
for line in one("sim.err").splitlines():
    if line.startswith("frames sent by message:"):
        tallies.append({})
    m = re.match(r"sent (\S\S) (\d+) (\d+)$", line)
    if m and tallies:
        tallies[-1][m[1]] = (int(m[2]), int(m[3]))
if len(tallies) != 2:
    sys.exit(f"soak: {len(tallies)} tallies from the simulator, not 2 (start of the logs, end)")
sent, corrupted = {}, {}
for ident, (n, bad) in tallies[1].items():
    n0, bad0 = tallies[0].get(ident, (0, 0))
    if n > n0:
        sent[ident], corrupted[ident] = n - n0, bad - bad0
stalled = re.search(r"not sent \(the line stalled\) (\d+)", one("sim.err"))
taken = {}
for line in one("*.all").splitlines():
    if line.startswith("@@") and len(line) >= 4:
        taken[line[2:4]] = taken.get(line[2:4], 0) + 1
def rows_of(pattern):
    text = one(pattern).splitlines()
    return max(0, len([t for t in text if t.strip()]) - 1)
row_logs = {"Ba": rows_of("*.pos"), "Bg": rows_of("*.rng"), "Bk": rows_of("*.ext")}
ok = bool(sent)
dropped_total = whole_total = 0
print(f"minutes run:         {int(elapsed) / 60:.1f}")
print(f"{'message':8} {'sent':>8} {'corrupted':>10} {'whole':>8} {'taken':>8} {'dropped':>8}")
for ident in sorted(sent):
    whole = sent[ident] - corrupted[ident]
    got = taken.get(ident, 0) if ident in in_all_log else None
    dropped = whole - got if got is not None else None
    if ident in row_logs and whole != row_logs[ident]:
        print(f"soak: {ident}: {row_logs[ident]} log rows for {whole} whole frames")
        ok = False
    if dropped is not None:
        ok = ok and dropped == 0
        dropped_total += dropped
    whole_total += whole
    print(f"{ident:8} {sent[ident]:8} {corrupted[ident]:10} {whole:8} "
          f"{'-' if got is None else got:>8} {'-' if dropped is None else dropped:>8}")
if stalled:
    print(f"not sent:            {stalled[1]} frames found the line stalled")
cpu_s = int(ticks) / int(hz)
print(f"frames dropped:      {dropped_total} of {whole_total} whole frames")
print(f"frames corrupted:    {sum(corrupted.values())} of {sum(sent.values())} sent")
print(f"resident memory:     {rss_start} kB at start, {rss_end} kB at end")
print(f"CPU:                 {cpu_s:.2f} s, {1e6 * cpu_s / max(whole_total, 1):.1f} us per frame")
sys.exit(0 if ok and whole_total > 0 else 1)
PY
