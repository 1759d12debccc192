"""The file selector as the user sees it: the built program in tmux at 80 x 25 (UTF-8) on a
copy of the sample XP directory, its screen compared with the expected layout."""

from __future__ import annotations

import pathlib
import re
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import tmux_harness as th  # noqa: E402

H, V = "\u2500", "\u2502"  # the single frame's lines
KEY_HELP = (" Alt+[Letter] = Change drive    \u2193\u2191 = Choose file + \u25c4\u2500\u2518"
            "    <Esc> = Exit        ")


def size_text(size: int) -> str:
    return f"{size:,}".replace(",", ".").rjust(13)


def directory_line(name: str, marker: str = " ") -> str:
    return marker + " " * 14 + f"[{name}]"


def file_line(size: int, name: str, marker: str = " ") -> str:
    return marker + f"{size_text(size)} ...A {name}"


def selector_screen(directory: str, lines: list[str]) -> list[str]:
    """The 80 x 25 selector showing `lines` (marker column included) for `directory`."""
    title = f" Directory {directory} "
    screen = ["\u250c" + H * 4 + title + H * (74 - len(title)) + "\u2510",
              V + " Size          Attr Name".ljust(78) + V]
    rows = [line.ljust(78)[:78] for line in lines] + [" " * 78] * (21 - len(lines))
    screen += [V + row + V for row in rows]
    screen += [V + KEY_HELP + V, "\u2514" + H * 78 + "\u2518"]
    return screen


def sample_files(xp: th.XpDir) -> list[str]:
    files = xp.file("FILES")
    size = lambda name: (files / name).stat().st_size  # noqa: E731
    return [directory_line(".."), directory_line("Bilder"),
            file_line(size("Bericht über.txt"), "Bericht über.txt"),
            file_line(size("notizen.txt"), "notizen.txt"),
            file_line(size("telefon.csv"), "telefon.csv")]


def cell_colours(session: th.Session) -> list[list[tuple[str, str]]]:
    """The SGR foreground and background of every cell, from `capture-pane -e`, which sends
    only the changes from one cell to the next."""
    out = session._tmux("capture-pane", "-p", "-e", "-N", "-t", "korvaxi")
    fg, bg, rows = "39", "49", []
    for line in out.split("\n")[:th.HEIGHT]:
        cells = []
        for sgr, ch in re.findall(r"\x1b\[([0-9;]*)m|(.)", line):
            if ch:
                cells.append((fg, bg))
            for code in sgr.split(";") if sgr else []:
                n = int(code or 0)
                if n == 0:
                    fg, bg = "39", "49"
                elif 30 <= n <= 39 or 90 <= n <= 97:
                    fg = code
                elif 40 <= n <= 49 or 100 <= n <= 107:
                    bg = code
        rows.append(cells)
    return rows


class SelectorScreen(unittest.TestCase):
    def assertScreen(self, session: th.Session, expected: list[str]) -> None:
        screen = session.wait_for_screen(lambda s: s == expected, "the expected selector")
        self.assertEqual(screen, expected)

    def test_layout_moves_and_exit(self):
        with th.XpDir() as xp, th.Session(xp) as s:
            expected = selector_screen("X:\\FILES\\", sample_files(xp))
            self.assertScreen(s, expected)
            self.assertEqual(s.highlighted(), expected[2])
            s.send_keys("Down", "Down")
            self.assertIn("Bericht über.txt", s.wait_for_highlight("Bericht"))
            # The sample colour file: list rows white on blue, the highlight yellow on green.
            # (backgrounds only: how a bright foreground is sent depends on the terminal)
            colours = cell_colours(s)
            self.assertEqual([colours[4][c][1] for c in (1, 78)], ["42", "42"])
            self.assertEqual([colours[r][1][1] for r in (1, 2, 5, 23)], ["44"] * 4)
            self.assertNotEqual(colours[4][1][0], colours[5][1][0])
            s.send_keys("End")
            s.wait_for_highlight("telefon.csv")
            s.send_text("n")  # the letter search among files
            s.wait_for_highlight("notizen.txt")
            s.send_keys("Home")
            s.wait_for_highlight("[..]")
            self.assertEqual(s.screen(), expected)  # moves leave no stray characters
            s.send_keys("Escape")
            result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0)

    def test_highlight_visible_in_monochrome_form(self):
        # The sample's colours (rows white on blue, highlight yellow on green) without
        # colours: the highlighted row must still look unlike the others.
        with th.XpDir() as xp, th.Session(xp, env={"NO_COLOR": "1"}) as s:
            s.wait_for_text(" Directory X:\\FILES\\ ")
            s.wait_for_highlight("[..]")
            s.send_keys("Down", "Down")
            s.wait_for_highlight("Bericht")
            s.send_keys("Escape")
            self.assertEqual(s.wait_for_exit().exit_code, 0)

    def test_directories_drives_and_scroll_markers(self):
        with th.XpDir() as xp:
            drive_d = xp.work / "d"
            drive_d.mkdir()
            for k in range(30):
                (drive_d / f"file{k:02}.txt").write_bytes(b"x" * k)
            with th.Session(xp, drives=f"C=/;X={xp.path};D={drive_d}") as s:
                s.wait_for_text(" Directory X:\\FILES\\ ")
                s.send_keys("Down", "Enter")
                bilder = xp.file("FILES/Bilder")
                self.assertScreen(s, selector_screen("X:\\FILES\\Bilder\\", [
                    directory_line(".."),
                    file_line((bilder / "dom.png").stat().st_size, "dom.png"),
                    file_line((bilder / "wochenende.png").stat().st_size, "wochenende.png")]))
                s.send_keys("Enter")
                s.wait_for_text(" Directory X:\\FILES\\ ")
                s.send_keys("M-q")  # no drive Q: nothing changes
                s.send_keys("M-d")
                lines = [file_line(k, f"file{k:02}.txt") for k in range(21)]
                lines[20] = "\u25bc" + lines[20][1:]
                self.assertScreen(s, selector_screen("D:\\", lines))
                s.send_keys("NPage", "NPage")
                s.wait_for_highlight("file29.txt")
                screen = s.screen()
                self.assertEqual(screen[2][1], "\u25b2")
                self.assertEqual(screen[22][1:20], file_line(29, "file29.txt")[:19])
                s.send_keys("Escape")
                self.assertEqual(s.wait_for_exit().exit_code, 0)


if __name__ == "__main__":
    th.main()
