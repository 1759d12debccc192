#!/usr/bin/env python3
"""The selector's first screen over a large directory: the whole program in a pseudo
terminal, beside `find DIR -printf '%s %f\\n'` on the same directory.

Each round starts every program given once, in turn, and `find` once: a program runs in a
pseudo terminal of 80 x 25 (TERM=xterm-256color, UTF-8 locale) on a copy of the sample XP
directory whose FILES holds COUNT files ("Bericht 000000 vom Wochenende.txt", one byte to a
kilobyte each, as bench/compare.sh makes them). The time to the first screen runs from the
start of the process to the last byte of that screen; then Esc goes in, and the time to the
exit and the peak resident set size are taken too. A calibrating run of each program first
waits until it is silent and keeps what it wrote: a timed run's screen is complete when it
has written as much and its last bytes are the same.

Usage: bench/first_screen.py [--count N]... [--rounds R] [--dir DIR | --keep DIR] PROGRAM...
Prints the median of each figure over the rounds and the ratio of the first screen to
`find`. Standard library only.
"""

from __future__ import annotations

import argparse
import fcntl
import os
import pathlib
import pty
import resource
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
COLUMNS, ROWS = 80, 25
MARK = 48  # bytes of the end of the first screen that tell it is complete


def make_xp(work: pathlib.Path, count: int) -> pathlib.Path:
    xp = work / f"xp{count}"
    if (xp / "FILES").is_dir():  # made by an earlier run into the same --keep directory
        return xp
    shutil.copytree(ROOT / "examples" / "xp", xp, symlinks=True)
    shutil.rmtree(xp / "FILES")
    files = xp / "FILES"
    files.mkdir()
    for n in range(count):
        with open(files / f"Bericht {n:06d} vom Wochenende.txt", "wb") as f:
            f.write(b"x" * (n % 1024 + 1))
    return xp


class Session:
    """One run of `binary` in `xp` on a pseudo terminal; what it writes is kept."""

    def __init__(self, binary: str, xp: pathlib.Path):
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        env.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   COLUMNS=str(COLUMNS), LINES=str(ROWS), KORVAXI_DRIVES=f"C=/;X={xp}")
        shutil.copy(ROOT / "examples" / "xp" / "TEMP" / "KVXMMSG.TMP", xp / "TEMP")
        # The program reads its settings from its own directory: it runs as XP's link to it.
        link = xp / "korvaxi"
        link.unlink(missing_ok=True)
        link.symlink_to(binary)
        self.output = bytearray()
        self.start = time.perf_counter()
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            os.chdir(xp)
            os.execve("./korvaxi", ["./korvaxi"], env)
        self.pid, self.fd = pid, fd

    def read(self, timeout: float) -> bool:
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        self.output += data
        return bool(data)

    def until_quiet(self, quiet: float = 1.0) -> None:
        while self.read(quiet):
            pass

    def until_screen(self, screen: bytes, limit: float = 120.0) -> float:
        """Seconds from the start until the output is as long as `screen` and ends as it
        does (a frame drawn before the list ends the same way)."""
        while len(self.output) < len(screen) or not self.output.endswith(screen[-MARK:]):
            if not self.read(limit):
                raise RuntimeError("the first screen never ended with its mark")
        return time.perf_counter() - self.start

    def leave(self) -> tuple[float, float]:
        """Sends Esc and waits for the exit: seconds from the start, peak RSS in MiB."""
        os.write(self.fd, b"\x1b")
        while True:
            done, status, usage = os.wait4(self.pid, os.WNOHANG)
            if done:
                break
            self.read(0.01)
        elapsed = time.perf_counter() - self.start
        os.close(self.fd)
        return elapsed, usage.ru_maxrss / 1024


def find_time(files: pathlib.Path) -> float:
    start = time.perf_counter()
    subprocess.run(["find", str(files), "-printf", "%s %f\n"], stdout=subprocess.DEVNULL,
                   check=True)
    return time.perf_counter() - start


def calibrate(binary: str, xp: pathlib.Path) -> bytes:
    session = Session(binary, xp)
    session.until_quiet(4.0)  # longer than any listing takes before its rows come
    screen = bytes(session.output)
    session.leave()
    if len(screen) < MARK:
        sys.exit(f"first_screen.py: {binary} wrote no screen")
    return screen


def measure(programs: list[str], xp: pathlib.Path, rounds: int) -> dict:
    screens = {p: calibrate(p, xp) for p in programs}
    times: dict = {p: {"screen": [], "exit": [], "rss": []} for p in programs}
    times["find"] = []
    for _ in range(rounds):
        for program in programs:
            session = Session(program, xp)
            times[program]["screen"].append(session.until_screen(screens[program]))
            elapsed, rss = session.leave()
            times[program]["exit"].append(elapsed)
            times[program]["rss"].append(rss)
        times["find"].append(find_time(xp / "FILES"))
    return times


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, action="append")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--dir", default="/dev/shm" if os.access("/dev/shm", os.W_OK) else None)
    parser.add_argument("--keep", help="a directory that keeps the files for later runs")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    programs = [str(pathlib.Path(p).resolve()) for p in args.programs]
    for count in args.count or [100_000, 1_000_000]:
        if args.keep:
            times = measure(programs, make_xp(pathlib.Path(args.keep), count), args.rounds)
        else:
            with tempfile.TemporaryDirectory(prefix="korvaxi-screen.", dir=args.dir) as tmp:
                times = measure(programs, make_xp(pathlib.Path(tmp), count), args.rounds)
        find = statistics.median(times["find"])
        print(f"{count} files, {args.rounds} rounds; find {find:.3f} s")
        for program in programs:
            t = times[program]
            screen = statistics.median(t["screen"])
            print(f"  {program}: first screen {screen:.3f} s ({screen / find:.2f} of find), "
                  f"exit {statistics.median(t['exit']):.3f} s, "
                  f"peak RSS {max(t['rss']):.1f} MiB", flush=True)


if __name__ == "__main__":
    main()
