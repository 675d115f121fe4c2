#!/usr/bin/env python3
"""Live data through a pseudo-terminal: the console on one side, this script as the
receiver on the other.

  bench/live_flood.py [CONSOLE]      (default build/rxconsole)

1. Flood: Ba frames written as fast as the console takes them for a few seconds, then
   at a steady 64,000 a second; prints the frames per second taken and the console's
   CPU use.
2. Frame-to-screen latency: one Ba frame at a time, each with its own time of day;
   the time from writing the frame until the console's terminal output shows it.
3. Echo latency: a key typed at the console until its terminal shows it.
Latencies are taken to the terminal's first output after the frame or key, the console
being otherwise quiet.
"""
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import termios
import threading
import time
import tty

CONSOLE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/rxconsole")
FLOOD_SECONDS = 5.0
SAMPLES = 200


def ba_frame(second, millis):
    p = bytes([11, 10]) + (1994).to_bytes(2, "big") + bytes([14, 7, second])
    p += (millis * 1_000_000).to_bytes(4, "big")
    p += (171000000).to_bytes(4, "big") + (30600000).to_bytes(4, "big")
    p += (45000).to_bytes(4, "big") + (40000).to_bytes(4, "big")
    p += (125).to_bytes(2, "big") + (2715).to_bytes(2, "big") + (21).to_bytes(2, "big")
    p += bytes([0, 9, 6])
    for k in range(6):
        p += bytes([2 + 5 * k, 8, 40 + k, 0x90])
    p += bytes([0x24])
    body = b"Ba" + p
    sum_ = 0
    for b in body:
        sum_ ^= b
    return b"@@" + body + bytes([sum_]) + b"\r\n"


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Screen:
    """Reads the console's terminal output in the background."""

    def __init__(self, fd):
        self.fd = fd
        self.lock = threading.Condition()
        self.data = bytearray()
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        while True:
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.data += chunk
                self.lock.notify_all()

    def mark(self):
        with self.lock:
            return len(self.data)

    def wait_for_output(self, since, timeout=5.0):
        """The time the terminal first wrote after mark `since` (the console is otherwise
        quiet: ncurses sends changed cells only, so the text itself need not appear)."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                if len(self.data) > since:
                    return time.monotonic()
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)


def main():
    line_master, line_slave = os.openpty()
    tty.setraw(line_slave)
    line_name = os.ttyname(line_slave)
    pid, term = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.environ["RXCONSOLE_COM1"] = line_name
        os.chdir("/tmp")
        os.execv(CONSOLE, [CONSOLE])
    fcntl.ioctl(term, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    screen = Screen(term)
    time.sleep(0.5)
    os.write(term, b"\r")
    time.sleep(0.3)
    os.write(term, b"\r")
    # The start-up asks the receiver; a first frame answers it.
    frame = ba_frame(0, 0)
    for _ in range(10):
        os.write(line_master, frame)
        time.sleep(0.3)
    # Whatever the console sends is read and dropped.
    threading.Thread(target=lambda: [os.read(line_master, 4096) for _ in iter(int, 1)],
                     daemon=True).start()
    time.sleep(2.5)

    # 1. Flood.
    block = b"".join(ba_frame(s % 60, s % 1000) for s in range(200))
    written = 0
    cpu_before = cpu_seconds(pid)
    start = time.monotonic()
    while time.monotonic() - start < FLOOD_SECONDS:
        written += os.write(line_master, block)
    elapsed = time.monotonic() - start
    cpu = cpu_seconds(pid) - cpu_before
    frames = written / len(frame)
    print(f"flood: {frames / elapsed:10.0f} frames/s taken, console CPU {cpu / elapsed:.2f} of a core")
    time.sleep(1.0)

    # 1b. The same frames at a steady 64,000 a second.
    rate = 64000
    written = 0
    cpu_before = cpu_seconds(pid)
    start = time.monotonic()
    while time.monotonic() - start < FLOOD_SECONDS:
        due = (time.monotonic() - start) * rate * len(frame)
        if written < due:
            written += os.write(line_master, block)
        else:
            time.sleep(0.001)
    elapsed = time.monotonic() - start
    cpu = cpu_seconds(pid) - cpu_before
    print(f"steady: {written / len(frame) / elapsed:10.0f} frames/s, console CPU {cpu / elapsed:.2f} of a core")
    time.sleep(1.0)

    # 2. Frame-to-screen latency.
    delays = []
    for k in range(SAMPLES):
        second, millis = k % 60, (k * 7 + 1) % 1000
        since = screen.mark()
        sent = time.monotonic()
        os.write(line_master, ba_frame(second, millis))
        shown = screen.wait_for_output(since)
        if shown is not None:
            delays.append(shown - sent)
        time.sleep(0.05)
    print(f"frame to screen: median {statistics.median(delays) * 1000:.3f} ms, "
          f"90% {sorted(delays)[int(len(delays) * 0.9)] * 1000:.3f} ms ({len(delays)} of {SAMPLES})")

    # 3. Echo latency: a letter typed, then taken back with Backspace.
    delays = []
    for k in range(SAMPLES):
        letter = bytes([ord("a") + k % 26])
        since = screen.mark()
        sent = time.monotonic()
        os.write(term, letter)
        shown = screen.wait_for_output(since)
        if shown is not None:
            delays.append(shown - sent)
        time.sleep(0.02)
        os.write(term, b"\b")
        time.sleep(0.03)
    print(f"echo: median {statistics.median(delays) * 1000:.3f} ms, "
          f"90% {sorted(delays)[int(len(delays) * 0.9)] * 1000:.3f} ms ({len(delays)} of {SAMPLES})")
    os.write(term, b"quit\r")
    time.sleep(0.5)
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
