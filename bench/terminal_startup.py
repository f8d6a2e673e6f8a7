#!/usr/bin/env python3
"""Start-up and idle costs of the real binary on a pseudo terminal (80 x 25):

  - process start to the first complete main-menu frame (median of N runs),
  - CPU used while idle at the menu for 10 s,
  - peak resident memory.

  bench/terminal_startup.py [BINARY] [--runs N] [--idle SECONDS]
"""

import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import tempfile
import termios
import time
from pathlib import Path

CONFIG = b"\r\n 1 \r\n 1 \r\n\r\n"
MENU_LAST_TEXT = "5 = Ende".encode()


def spawn(binary, drive):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(drive)
        os.environ["TERM"] = "xterm-256color"
        os.execv(binary, [binary, "--drive", f"C={drive}", "--printer", os.devnull])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def baseline(runs):
    """The same measurement for /bin/echo printing the menu's last text: what forking a
    pseudo terminal from Python costs by itself."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        pid, fd = pty.fork()
        if pid == 0:
            os.execv("/bin/echo", ["echo", MENU_LAST_TEXT.decode()])
        data = b""
        while MENU_LAST_TEXT not in data:
            data += os.read(fd, 1024)
        times.append(time.perf_counter() - start)
        os.waitpid(pid, 0)
        os.close(fd)
    return statistics.median(times)


def read_until_quiet(fd, needle, quiet=0.05, timeout=5.0):
    """Reads until needle has come and the output then pauses; returns the time of the last
    byte before the pause."""
    seen, last, data = False, None, b""
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        ready, _, _ = select.select([fd], [], [], quiet if seen else timeout)
        if not ready:
            if seen:
                return last
            continue
        chunk = os.read(fd, 65536)
        last = time.perf_counter()
        data += chunk
        if needle in data:
            seen = True
    raise RuntimeError("the main menu did not appear")


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_kb(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def stop(pid, fd):
    os.write(fd, b"5")
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


def main():
    parser = argparse.ArgumentParser()
    root = Path(__file__).resolve().parents[1]
    parser.add_argument("binary", nargs="?", default=str(root / "build" / "saldimora"))
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--idle", type=float, default=10.0)
    args = parser.parse_args()
    args.binary = str(Path(args.binary).resolve())

    with tempfile.TemporaryDirectory() as drive:
        Path(drive, "SALDI15.INF").write_bytes(CONFIG)
        times = []
        for _ in range(args.runs):
            start = time.perf_counter()
            pid, fd = spawn(args.binary, drive)
            times.append(read_until_quiet(fd, MENU_LAST_TEXT) - start)
            stop(pid, fd)
        base = baseline(args.runs)
        median = statistics.median(times)
        print(f"start to first menu frame: median {median * 1000:.2f} ms, "
              f"min {min(times) * 1000:.2f} ms, max {max(times) * 1000:.2f} ms ({args.runs} runs)")
        print(f"  of which forking from Python (echo): {base * 1000:.2f} ms; "
              f"the program itself: {(median - base) * 1000:.2f} ms")

        pid, fd = spawn(args.binary, drive)
        read_until_quiet(fd, MENU_LAST_TEXT)
        before = cpu_seconds(pid)
        time.sleep(args.idle)
        idle = cpu_seconds(pid) - before
        print(f"idle at the menu for {args.idle:.0f} s: {idle:.3f} s CPU")
        print(f"peak RSS: {peak_rss_kb(pid) / 1024:.2f} MB")
        stop(pid, fd)


if __name__ == "__main__":
    main()
