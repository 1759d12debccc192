"""The selector's screen after keys, drawn frame by frame with the shortcuts a terminal
allows (scrolled rows, erased and repeated blanks, moves from where the cursor stands), is
the screen that drawing it whole gives: the built program in tmux under several TERM
values, random runs of keys typed one at a time and ahead, every cell's glyph and colours
compared with those of a full redraw."""

from __future__ import annotations

import os
import pathlib
import random
import re
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import tmux_harness as th  # noqa: E402

LIST_ROWS = range(2, 23)  # the list's rows on the selector screen


def cells(session: th.Session) -> list[list[tuple]]:
    """Each cell as it looks: its character, the colour it shows, and for other characters
    than a blank the foreground colour and brightness (reverse video applied). The capture
    gives only the changes from one cell to the next, also from one line to the next."""
    out = session._tmux("capture-pane", "-p", "-e", "-N", "-t", "korvaxi")
    rows = []
    fg, bg, bold, reverse = "fg", "bg", False, False
    for line in out.split("\n")[:th.HEIGHT]:
        row = []
        for sgr, ch in re.findall(r"\x1b\[([0-9;:]*)m|(.)", line):
            if ch:
                shown_fg, shown_bg = (bg, fg) if reverse else (fg, bg)
                row.append((ch, shown_bg) if ch == " " else (ch, shown_bg, shown_fg, bold))
                continue
            codes = [int(c or 0) for c in re.split("[;:]", sgr)] if sgr else [0]
            i = 0
            while i < len(codes):
                n = codes[i]
                if n == 0:
                    fg, bg, bold, reverse = "fg", "bg", False, False
                elif n == 1:
                    bold = True
                elif n == 7:
                    reverse = True
                elif n == 22:
                    bold = False
                elif n == 27:
                    reverse = False
                elif n in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    colour = f"c{codes[i + 2]}"
                    fg, bg = (colour, bg) if n == 38 else (fg, colour)
                    i += 2
                elif 30 <= n <= 37 or 90 <= n <= 97:
                    fg = f"c{n - 30 if n < 90 else n - 82}"
                elif 40 <= n <= 47 or 100 <= n <= 107:
                    bg = f"c{n - 40 if n < 100 else n - 92}"
                elif n == 39:
                    fg = "fg"
                elif n == 49:
                    bg = "bg"
                i += 1
        rows.append(row + [(" ", "bg")] * (th.WIDTH - len(row)))
    return rows


def highlighted(screen: list[list[tuple]]) -> str:
    """The text of the list row whose colour (at its first cell) no other list row has."""
    colour = {r: screen[r][2][1] for r in LIST_ROWS}
    unique = [r for r in LIST_ROWS if list(colour.values()).count(colour[r]) == 1]
    return "".join(c[0] for c in screen[unique[0]]) if len(unique) == 1 else ""


def file_names(count: int, seed: int) -> list[str]:
    """Names of letters and digits of many lengths, as the selector sorts them."""
    rng = random.Random(seed)
    names = set()
    while len(names) < count:
        stem = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789")
                       for _ in range(rng.randint(1, 40)))
        names.add(stem + ".txt")
    return sorted(names)


class TerminalOutput(unittest.TestCase):
    def run_keys(self, term: str, seed: int) -> None:
        rng = random.Random(seed)
        names = file_names(240, seed)
        with th.XpDir() as xp:
            drive = xp.work / "d"
            drive.mkdir()
            for name in names:
                with open(drive / name, "wb") as f:
                    f.truncate(rng.randint(0, 300_000))
            with th.Session(xp, env={"TERM": term},
                            drives=f"C=/;X={xp.path};D={drive}") as s:
                s.wait_for_text(" Directory X:\\FILES\\ ")
                s.send_keys("M-d")
                s.wait_for_text(" Directory D:\\ ")
                at = 0
                for step in range(24):
                    key = rng.choice(["Down", "Up", "Home", "End", "Down", "Up"])
                    count = rng.choice([1, 1, 1, 2, 5, 20]) if key in ("Down", "Up") else 1
                    s._tmux("send-keys", "-t", "korvaxi", *[key] * count)  # typed ahead
                    moves = {"Down": count, "Up": -count, "Home": -len(names), "End": len(names)}
                    at = max(0, min(len(names) - 1, at + moves[key]))
                    th.wait_until(lambda: f" {names[at]} " in highlighted(cells(s)),
                                  what=f"{names[at]} highlighted after {count} x {key}",
                                  describe=s.screen_text)
                    if step % 6 == 5:
                        self.assertRedrawnAlike(s, names[at])
                s.send_keys("Escape")
                self.assertEqual(s.wait_for_exit().exit_code, 0)

    def assertRedrawnAlike(self, s: th.Session, name: str) -> None:
        """The screen as the frames left it is the one a full redraw gives: the pane is
        cleared from outside, and a resize has the program draw it whole."""
        s.wait_for_quiet()
        drawn = cells(s)
        tty = s.display("#{pane_tty}")
        with open(tty, "w") as pane:
            pane.write("\x1b[0m\x1b[H\x1b[2J")
        th.wait_until(lambda: not any(c[0] != " " for row in cells(s) for c in row),
                      what="the pane cleared", describe=s.screen_text)
        s.resize(th.WIDTH + 1)
        th.wait_until(lambda: f" {name} " in highlighted(cells(s)), what="the redraw",
                      describe=s.screen_text)
        # tmux shows the wider frame cut to the old width at once: the program's own
        # frame for it comes only after the terminal has the width.
        s.resize(th.WIDTH)
        s.wait_for_quiet()
        th.wait_until(lambda: cells(s) == drawn, what="the redrawn screen alike",
                      describe=lambda: self.differences(drawn, cells(s)))

    @staticmethod
    def differences(a, b) -> str:
        found = [f"row {r} column {c}: {a[r][c]} / {b[r][c]}"
                 for r in range(th.HEIGHT) for c in range(th.WIDTH) if a[r][c] != b[r][c]]
        return "\n".join(found[:10])

    def test_each_terminal_shows_the_frames_cells(self):
        # csr/ind and il/dl with ech, rep and bce; il/dl alone; csr alone, no colours.
        for seed, term in enumerate(["xterm-256color", "xterm", "linux", "screen-256color",
                                     "vt100"], start=1):
            with self.subTest(term=term):
                self.run_keys(term, seed)


if __name__ == "__main__":
    th.main()
