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
4. Publishing: a second console publishes what it decodes (RXCONSOLE_PUBLISH) to a
   mosquitto started here (its own configuration on a free port of 127.0.0.1, stopped at
   the end); both consoles take the steady 64,000 frames a second at the same time,
   in a few rounds, and the medians of their CPU use, the difference and the
   publishing console's own counts (its `pub` line) with the share of messages dropped
   are printed.
Latencies are taken to the terminal's first output after the frame or key, the console
being otherwise quiet.
"""
import fcntl
import os
import pty
import re
import select
import shutil
import socket
import statistics
import subprocess
import tempfile
import struct
import sys
import termios
import threading
import time
import tty

CONSOLE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/rxconsole")
FLOOD_SECONDS = 5.0
SAMPLES = 200
STEADY_RATE = 64000
WARM_RATE = 2000
PUBLISH_ROUNDS = 3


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


class Console:
    """The console on a pseudo-terminal, with a pseudo-terminal line as its receiver."""

    def __init__(self, environment=None):
        self.line, line_slave = os.openpty()
        tty.setraw(line_slave)
        line_name = os.ttyname(line_slave)
        self.pid, self.term = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "xterm"
            os.environ["RXCONSOLE_COM1"] = line_name
            os.environ.update(environment or {})
            os.chdir("/tmp")
            os.execv(CONSOLE, [CONSOLE])
        os.close(line_slave)
        fcntl.ioctl(self.term, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.screen = Screen(self.term)

    def start(self):
        time.sleep(0.5)
        os.write(self.term, b"\r")
        time.sleep(0.3)
        os.write(self.term, b"\r")
        # The start-up asks the receiver; a first frame answers it.
        frame = ba_frame(0, 0)
        for _ in range(10):
            os.write(self.line, frame)
            time.sleep(0.3)
        # Whatever the console sends is read and dropped.
        threading.Thread(target=self.drop_output, daemon=True).start()

    def drop_output(self):
        try:
            while os.read(self.line, 4096):
                pass
        except OSError:
            pass

    def steady(self, block, frame_size, rate=STEADY_RATE):
        """The frames at a steady `rate`; returns the frames a second and the CPU."""
        written = 0
        cpu_before = cpu_seconds(self.pid)
        start = time.monotonic()
        while time.monotonic() - start < FLOOD_SECONDS:
            due = (time.monotonic() - start) * rate * frame_size
            if written < due:
                written += os.write(self.line, block)
            else:
                time.sleep(0.001)
        elapsed = time.monotonic() - start
        cpu = cpu_seconds(self.pid) - cpu_before
        return written / frame_size / elapsed, cpu / elapsed

    def pub_line(self):
        """What the console's `pub` command answers: "Sent N, confirmed C, dropped M"."""
        since = self.screen.mark()
        os.write(self.term, b"pub\r")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            with self.screen.lock:
                found = re.search(rb"Sent \d+, confirmed \d+(, unconfirmed \d+)?, dropped \d+",
                                  bytes(self.screen.data[since:]))
            if found:
                return found.group(0).decode()
            time.sleep(0.05)
        return "no answer"

    def quit(self):
        os.write(self.term, b"quit\r")
        time.sleep(0.5)
        try:
            os.kill(self.pid, 15)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Broker:
    """A mosquitto of the benchmark's own: anonymous, no persistence, no log."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="rx-flood-mqtt.")
        self.port = free_port()
        config = os.path.join(self.dir, "mosquitto.conf")
        with open(config, "w") as f:
            f.write(f"listener {self.port} 127.0.0.1\nallow_anonymous true\n"
                    "persistence false\nlog_dest none\n")
            if os.getuid() == 0:
                f.write("user root\n")
        program = shutil.which("mosquitto") or "/usr/sbin/mosquitto"
        self.process = subprocess.Popen([program, "-c", config], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.02)
        raise RuntimeError("mosquitto did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def steady_pair(first, second, block, frame_size, rate=STEADY_RATE):
    """Both consoles take the steady frames at the same time; returns each one's figures."""
    results = [None, None]

    def run(k, console):
        results[k] = console.steady(block, frame_size, rate)

    threads = [threading.Thread(target=run, args=(k, c)) for k, c in enumerate((first, second))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results


def main():
    console = Console()
    console.start()
    time.sleep(2.5)
    frame = ba_frame(0, 0)
    line_master, term, pid, screen = console.line, console.term, console.pid, console.screen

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
    rate, cpu = console.steady(block, len(frame))
    print(f"steady: {rate:10.0f} frames/s, console CPU {cpu:.2f} of a core")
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

    # 4. The same steady frames into this console and into one that publishes them, both
    # at once, so that the machine's load weighs on both alike.
    broker = Broker()
    try:
        publishing = Console({"RXCONSOLE_PUBLISH": f"mqtt://127.0.0.1:{broker.port}/flood"})
        publishing.start()
        # A first round, not counted, in which both are past their start-up (a console
        # left without frames for a while asks the receiver again, and then takes what
        # came meanwhile as fast as it can: more than a broker reads). It is slow, so that
        # what piles up then is a few thousand messages, not a few hundred thousand.
        steady_pair(console, publishing, block, len(frame), WARM_RATE)
        rounds = [steady_pair(console, publishing, block, len(frame))
                  for _ in range(PUBLISH_ROUNDS)]
        without = statistics.median(plain[1] for plain, _ in rounds)
        with_ = statistics.median(published[1] for _, published in rounds)
        pub = publishing.pub_line()
        counts = re.search(r"Sent (\d+),.* dropped (\d+)", pub)
        share = (f"{int(counts[2]) / max(int(counts[1]) + int(counts[2]), 1):.2%} dropped"
                 if counts else "dropped share unknown")
        print(f"publishing: {statistics.median(p[0] for _, p in rounds):.0f} frames/s, "
              f"console CPU {without:.2f} of a core without, {with_:.2f} with, "
              f"{with_ - without:+.2f} (medians of {PUBLISH_ROUNDS}, both at once); "
              f"pub: {pub}, {share} (each Ba twice: its topic and the position; the "
              f"counts include the slow first round)")
        publishing.quit()
    finally:
        broker.stop()
    console.quit()


if __name__ == "__main__":
    main()
