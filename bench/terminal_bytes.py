#!/usr/bin/env python3
"""Bytes sent to the terminal per key in a list of 1,000 names, beside peer file managers.

Each program runs in a pseudo terminal of 80 x 25 (TERM as given, UTF-8 locale) on a
directory of 1,000 files. After the first screen has settled, the script sends keys as the
terminal's own key strings (terminfo kcud1) and counts what the program writes back until
it has been quiet for a while:

  move    Down moving the highlight one row inside the visible list (median of 15)
  scroll  Down at the last visible row, which scrolls the list (median of 30)
  ahead   20 Downs written at once, as when keys are typed ahead (total)
  9600    the scrolling Down's bytes over a 9600 bit/s line (10 bits a byte)

Usage: bench/terminal_bytes.py [--term TERM] [--quiet-ms N] PROGRAM...
PROGRAM is `korvaxi` (KORVAXI_BIN, default build/korvaxi), or a peer: `mc`, `nnn`.
Standard library only; the peers are measured where installed (apt-get install mc nnn).
"""

from __future__ import annotations

import argparse
import curses
import fcntl
import os
import pathlib
import pty
import random
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
NAMES = 1000
COLUMNS, ROWS = 80, 25


WORDS = ["bericht", "notizen", "rechnung", "foto", "urlaub", "protokoll", "angebot", "brief",
         "liste", "entwurf", "vertrag", "scan", "kopie", "plan", "termine", "adressen"]
EXTENSIONS = ["txt", "pdf", "jpg", "zip", "doc", "png", "csv"]


def make_files(directory: pathlib.Path) -> None:
    """1,000 names of different lengths and sizes, the same on every run."""
    directory.mkdir(parents=True, exist_ok=True)
    rng = random.Random(1000)
    for n in range(NAMES):
        words = "_".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
        name = f"{words}_{n:04}.{rng.choice(EXTENSIONS)}"
        with open(directory / name, "wb") as f:
            f.truncate(rng.randint(0, 200_000))


class Pty:
    """A program on a pseudo terminal of 80 x 25; what it writes is counted."""

    def __init__(self, argv: list[str], cwd: pathlib.Path, env: dict, quiet: float):
        self.quiet = quiet
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(cwd)
            os.execvpe(argv[0], argv, env)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        os.kill(pid, signal.SIGWINCH)

    def drain(self, first_wait: float = 2.0) -> int:
        """Reads until nothing came for `quiet` seconds (at most `first_wait` for the first
        byte); the number of bytes read."""
        total, wait = 0, first_wait
        while True:
            ready, _, _ = select.select([self.fd], [], [], wait)
            if not ready:
                return total
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return total
            if not data:
                return total
            total += len(data)
            wait = self.quiet

    def send(self, data: bytes) -> int:
        os.write(self.fd, data)
        return self.drain()

    def close(self) -> None:
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.drain(0.2)
        os.close(self.fd)
        os.waitpid(self.pid, 0)


def korvaxi_command(work: pathlib.Path) -> tuple[list[str], pathlib.Path, dict]:
    binary = pathlib.Path(os.environ.get("KORVAXI_BIN", ROOT / "build" / "korvaxi")).resolve()
    if not os.access(binary, os.X_OK):
        sys.exit(f"terminal_bytes.py: no program at {binary} (set KORVAXI_BIN)")
    xp = work / "xp"
    shutil.copytree(ROOT / "examples" / "xp", xp, symlinks=True)
    shutil.rmtree(xp / "FILES")
    make_files(xp / "FILES")
    (xp / "korvaxi").symlink_to(binary)
    return ["./korvaxi"], xp, {"KORVAXI_DRIVES": f"C=/;X={xp}"}


def peer_command(name: str, work: pathlib.Path) -> tuple[list[str], pathlib.Path, dict]:
    if shutil.which(name) is None:
        sys.exit(f"terminal_bytes.py: {name} is not installed (apt-get install {name})")
    files = work / "files"
    make_files(files)
    home = work / "home"
    (home / ".config").mkdir(parents=True)  # nnn ends at once without it
    argv = {"mc": ["mc", "--nosubshell", str(files), str(files)], "nnn": ["nnn", str(files)]}
    return argv[name], files, {"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config")}


def measure(program: str, term: str, quiet: float) -> dict:
    curses.setupterm(term, sys.stdout.fileno() if sys.stdout.isatty() else -1)
    down = curses.tigetstr("kcud1") or b"\x1b[B"
    with tempfile.TemporaryDirectory(prefix="terminal-bytes-") as tmp:
        work = pathlib.Path(tmp)
        if program == "korvaxi":
            argv, cwd, extra = korvaxi_command(work)
        else:
            argv, cwd, extra = peer_command(program, work)
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        env.update(extra, TERM=term, LANG="C.UTF-8", LC_ALL="C.UTF-8", COLUMNS=str(COLUMNS),
                   LINES=str(ROWS))
        session = Pty(argv, cwd, env, quiet)
        try:
            session.drain(5.0)
            # The first Down leaves the entry the list starts on (a parent directory line
            # in some programs); the next ones move inside the visible list.
            session.send(down)
            moves = [session.send(down) for _ in range(15)]
            # Down until the highlight stands on the last visible row; past it each Down
            # scrolls. Counting bytes tells the two apart: from here on a Down sends more.
            for _ in range(ROWS):
                session.send(down)
            scrolls = [session.send(down) for _ in range(30)]
            ahead = session.send(down * 20)
        finally:
            session.close()
    scroll = statistics.median(scrolls)
    return {"move": statistics.median(moves), "scroll": scroll, "ahead": ahead,
            "9600": scroll * 10 / 9600}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--term", default="xterm-256color")
    parser.add_argument("--quiet-ms", type=int, default=150,
                        help="how long a program must be silent for a key to count as done")
    parser.add_argument("programs", nargs="*", default=["korvaxi"])
    args = parser.parse_args()
    print(f"TERM={args.term}, {COLUMNS} x {ROWS}, {NAMES} names; bytes per key")
    print(f"{'program':<10} {'move':>6} {'scroll':>7} {'20 ahead':>9} {'9600 bit/s':>11}")
    for program in args.programs:
        r = measure(program, args.term, args.quiet_ms / 1000)
        print(f"{program:<10} {r['move']:>6.0f} {r['scroll']:>7.0f} {r['ahead']:>9} "
              f"{r['9600']:>10.3f}s", flush=True)


if __name__ == "__main__":
    main()
