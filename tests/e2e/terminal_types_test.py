"""The selector on the terminals users have: each terminal type in a UTF-8 and in the C
locale, as the terminal shows it (tmux decodes the line drawing), a terminal that cannot
place the cursor refused, and what a terminal adds: Ctrl-L, a stop from outside, the mouse,
pasted text, a terminal lower than 25 rows."""

import os
import pathlib
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import tmux_harness as h  # noqa: E402
from selector_screen_test import sample_files, selector_screen  # noqa: E402
from user_terminal_test import program_pid  # noqa: E402

TYPES = ["xterm-256color", "xterm", "linux", "vt100", "screen-256color"]
# What the C locale shows for the selector's characters that ASCII lacks; the frame is the
# terminal's own line drawing.
ASCII_STAND_INS = str.maketrans({"↓": "v", "↑": "^", "◄": "<", "ü": "u", "▲": "^", "▼": "v"})
JOB_SHELL = pathlib.Path(__file__).resolve().parent / "job_shell.py"
HINT = "Bitte das Terminal auf 80 x 25 vergrößern / Please enlarge to 80 x 25"


def locale_env(term: str, lang: str) -> dict:
    return {"TERM": term, "LANG": lang, "LC_ALL": lang}


def pane_tty(s: h.Session) -> str:
    return s.display("#{pane_tty}")


def scribble(s: h.Session, text: str) -> None:
    """Text written to the terminal behind the program's back, as another program would."""
    with open(pane_tty(s), "w") as tty:
        tty.write(text)


def tty_modes(s: h.Session) -> list[str]:
    done = subprocess.run(["stty", "-a", "-F", pane_tty(s)], capture_output=True, text=True,
                            timeout=h.TIMEOUT)
    return done.stdout.replace(";", " ").split()


def child_of(pid: int) -> int | None:
    children = pathlib.Path(f"/proc/{pid}/task/{pid}/children").read_text().split()
    return int(children[0]) if children else None


def process_state(pid: int) -> str:
    return pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]


def sgr_mouse(button: int, column: int, row: int, press: bool = True) -> list[str]:
    """An SGR mouse report for a cell counted from 0, as tmux send-keys -H bytes."""
    text = f"\x1b[<{button};{column + 1};{row + 1}{'M' if press else 'm'}"
    return [f"{ord(ch):02x}" for ch in text]


class TerminalTypesTest(unittest.TestCase):
    def test_each_type_in_utf8_and_c_shows_the_same_page(self):
        for term in TYPES:
            for lang in ("C.UTF-8", "C"):
                with self.subTest(term=term, lang=lang), h.XpDir() as xp, \
                        h.Session(xp, env=locale_env(term, lang)) as s:
                    expected = selector_screen("X:\\FILES\\", sample_files(xp))
                    if lang == "C":
                        expected = [line.translate(ASCII_STAND_INS) for line in expected]
                    # In UTF-8 the glyphs themselves, in C the terminal's line drawing.
                    shown = s.wait_for_screen(lambda _: s.shown_screen() == expected,
                                              "the selector page")
                    if lang == "C":
                        self.assertTrue(all(ord(ch) < 128 for line in shown for ch in line),
                                        "nothing but ASCII is sent in the C locale")
                    s.send_keys("Down")
                    s.wait_for_highlight("[Bilder]")
                    s.send_keys("Escape")
                    result = s.wait_for_exit()
                    self.assertEqual(result.exit_code, 0, result.stderr)
                    self.assertEqual(result.stderr, "")
                    if term not in ("linux", "vt100"):  # a full-screen view of its own
                        self.assertEqual(result.screen[0].rstrip(), h.BANNER)

    def test_a_terminal_that_wraps_at_once_keeps_its_page_in_place(self):
        # Writing the bottom-right cell of these would scroll them: it is inserted from the
        # left (cygwin, cons25) or left blank (pcansi, which cannot insert).
        for term in ("cygwin", "cons25", "pcansi"):
            with self.subTest(term=term), h.XpDir() as xp, \
                    h.Session(xp, env=locale_env(term, "C.UTF-8")) as s:
                expected = selector_screen("X:\\FILES\\", sample_files(xp))
                if term == "pcansi":
                    expected[-1] = expected[-1][:-1]  # a cell never written
                s.wait_for_screen(lambda _: s.shown_screen() == expected, "the selector page")
                s.send_keys("End")
                s.wait_for_highlight("telefon.csv")
                self.assertEqual(s.shown_screen()[-1], expected[-1])
                s.send_keys("Escape")
                self.assertEqual(s.wait_for_exit().exit_code, 0)

    def test_a_terminal_that_cannot_place_the_cursor_is_no_terminal(self):
        cases = [("dumb", "the terminal type TERM=dumb cannot place the cursor, so no file "
                          "can be chosen (start korvaxi in a terminal that can, such as "
                          "xterm-256color)"),
                 ("no-such-type", "the terminal type TERM=no-such-type is not in the terminfo "
                                  "database, so no file can be chosen (set TERM to a type it "
                                  "holds, such as xterm-256color)"),
                 # A control sequence in TERM reaches standard error as text.
                 ("no\x1b[2Jtype", "the terminal type TERM=no\\x1b[2Jtype is not in the "
                                    "terminfo database, so no file can be chosen (set TERM to "
                                    "a type it holds, such as xterm-256color)")]
        for term, line in cases:
            for lang in ("C.UTF-8", "C"):
                with self.subTest(term=term, lang=lang), h.XpDir() as xp, \
                        h.Session(xp, env=locale_env(term, lang)) as s:
                    # The same outcome as without a terminal: no selector, the message
                    # delivered without attachments, no control sequence on the screen.
                    result = s.wait_for_exit()
                    self.assertEqual(result.exit_code, 0)
                    self.assertEqual(result.stderr.splitlines(), ["korvaxi: " + line])
                    self.assertEqual(result.screen[0].rstrip(), h.BANNER)
                    self.assertEqual(s.display("#{alternate_on}"), "0")
                    self.assertEqual(len(list(h.parse_message(
                        xp.delivered().read_bytes()).iter_parts())), 1)


class TerminalEventsTest(unittest.TestCase):
    def start(self, xp: h.XpDir, command: str | None = None) -> h.Session:
        s = h.Session(xp, command=command)
        self.addCleanup(s.close)
        self.expected = selector_screen("X:\\FILES\\", sample_files(xp))
        s.wait_for_text(" Directory X:\\FILES\\ ")
        return s

    def leave(self, s: h.Session, xp: h.XpDir, parts: int = 1) -> None:
        s.send_keys("Escape")
        result = s.wait_for_exit()
        self.assertEqual(result.exit_code, 0, result.stderr)
        self.assertEqual(result.stty_after, result.stty_before)
        self.assertEqual(s.display("#{alternate_on}"), "0")
        self.assertEqual(s.display("#{mouse_any_flag}"), "0", "mouse reports off")
        self.assertEqual(len(list(h.parse_message(xp.delivered().read_bytes()).iter_parts())),
                         parts)

    def test_ctrl_l_draws_the_whole_page_again(self):
        with h.XpDir() as xp:
            s = self.start(xp)
            s.wait_for_screen(lambda screen: screen == self.expected, "the selector page")
            s.send_keys("Down")
            s.wait_for_highlight("[Bilder]")
            scribble(s, "\x1b[5;10Hwritten by another program\x1b[20;1H\x1b[2K")
            s.wait_for_text("written by another program")
            s.send_keys("C-l")
            s.wait_for_screen(lambda screen: screen == self.expected, "the page drawn again")
            s.wait_for_highlight("[Bilder]")
            self.leave(s, xp)

    def test_stopped_from_outside_gives_the_terminal_back_and_takes_it_again(self):
        with h.XpDir() as xp:
            s = self.start(xp, command=f"{sys.executable} {JOB_SHELL} ./korvaxi")
            shell = program_pid(s)
            pid = h.wait_until(lambda: child_of(shell), what="the program under the job shell")
            os.kill(pid, signal.SIGTSTP)
            # As at the end: the normal screen, the cursor, line mode with echo, no mouse.
            h.wait_until(lambda: s.display("#{alternate_on}") == "0", what="the normal screen")
            h.wait_until(lambda: "icanon" in tty_modes(s), what="line mode")
            self.assertIn("echo", tty_modes(s))
            self.assertIn("isig", tty_modes(s))
            self.assertEqual(s.display("#{cursor_flag}"), "1")
            self.assertEqual(s.display("#{mouse_any_flag}"), "0")
            self.assertEqual(process_state(pid), "T", "the program is stopped")
            os.kill(shell, signal.SIGUSR1)  # fg
            h.wait_until(lambda: s.display("#{alternate_on}") == "1", what="the page again")
            s.wait_for_screen(lambda screen: screen == self.expected, "the whole page")
            h.wait_until(lambda: "-icanon" in tty_modes(s), what="the program's modes")
            self.assertEqual(s.display("#{cursor_flag}"), "0")
            # Continued after a stop it could not see (SIGSTOP): drawn anew all the same.
            os.kill(pid, signal.SIGSTOP)
            h.wait_until(lambda: process_state(pid) == "T", what="the stop")
            scribble(s, "\x1b[H\x1b[2Jscribbled over")
            os.kill(shell, signal.SIGUSR1)
            s.wait_for_screen(lambda screen: screen == self.expected, "the page once more")
            s.send_keys("Down")
            s.wait_for_highlight("[Bilder]")
            self.leave(s, xp)

    def test_mouse_click_double_click_and_wheel(self):
        with h.XpDir() as xp:
            for k in range(30):
                xp.write(f"FILES/Bilder/bild{k:02}.png", b"x" * k)
            s = self.start(xp)
            self.assertEqual(s.display("#{mouse_sgr_flag}"), "1", "SGR reports asked for")
            click = lambda column, row: s._tmux(  # noqa: E731
                "send-keys", "-t", "korvaxi", "-H", *sgr_mouse(0, column, row),
                *sgr_mouse(0, column, row, press=False))
            click(30, 5)  # notizen.txt
            s.wait_for_highlight("notizen.txt")
            click(30, 20)  # a row below the last entry: nothing
            click(30, 0)  # the frame: nothing
            s.send_keys("Up")
            s.wait_for_highlight("Bericht")
            # An old-style report (a wheel turn) must not start a letter search.
            s._tmux("send-keys", "-t", "korvaxi", "-H", "1b", "5b", "4d", "60", "74", "26")
            s.send_keys("Up")
            s.wait_for_highlight("[Bilder]")
            click(30, 3)
            click(30, 3)  # a double click on [Bilder] enters it
            s.wait_for_text(" Directory X:\\FILES\\Bilder\\ ")
            wheel = lambda button: s._tmux(  # noqa: E731
                "send-keys", "-t", "korvaxi", "-H", *sgr_mouse(button, 30, 10))
            wheel(65)
            s.wait_for_highlight("bild02.png")
            wheel(65)
            s.wait_for_highlight("bild05.png")
            wheel(64)
            s.wait_for_highlight("bild02.png")
            click(30, 2)
            click(30, 2)  # [..]
            s.wait_for_text(" Directory X:\\FILES\\ ")
            click(30, 6)
            click(30, 6)  # a double click on a file chooses it
            # The selector again, the file chosen checked as attached.
            again = [l.replace(" ...A telefon", "√...A telefon") for l in self.expected]
            s.wait_for_screen(lambda screen: screen == again, "the selector again")
            self.leave(s, xp, parts=2)
            self.assertIn(b'filename="telefon.csv"', xp.delivered().read_bytes())

    def test_pasted_text_chooses_nothing_and_searches_nothing(self):
        with h.XpDir() as xp:
            s = self.start(xp)
            s.send_keys("Down", "Down")
            s.wait_for_highlight("Bericht")
            s._tmux("set-buffer", "-b", "pasted", "telefon\r\n")
            s._tmux("paste-buffer", "-p", "-b", "pasted", "-t", "korvaxi")
            s.send_keys("Down")  # typed after the paste: it still counts
            s.wait_for_highlight("notizen.txt")
            self.leave(s, xp)

    def test_keys_sent_with_a_paste_after_its_end_mark_go_with_it(self):
        with h.XpDir() as xp:
            s = self.start(xp)
            s.send_keys("Down", "Down")
            s.wait_for_highlight("Bericht")
            # Pasted text that holds the end mark, then End and Enter: no key of them counts.
            s._tmux("set-buffer", "-b", "pasted", "telefon\x1b[201~\x1b[F\r")
            s._tmux("paste-buffer", "-p", "-r", "-b", "pasted", "-t", "korvaxi")
            # A key that arrives in the same read as the paste goes with it; one typed a
            # moment later still counts.
            time.sleep(1)
            s.send_keys("Down")
            s.wait_for_highlight("notizen.txt")
            self.leave(s, xp)

    def test_a_low_terminal_keeps_the_highlighted_row_in_view(self):
        with h.XpDir() as xp:
            for k in range(30):
                xp.write(f"FILES/datei{k:02}.txt", b"x" * k)
            s = self.start(xp)
            s._tmux("resize-window", "-t", "korvaxi", "-x", "80", "-y", "12")
            s.wait_for_text(HINT)
            s.send_keys("End")
            # The last list row (screen row 22) on the pane's last row above the hint.
            screen = s.wait_for_screen(lambda screen: "telefon.csv" in screen[10],
                                       "the highlighted last entry in view")
            self.assertEqual(screen[11].rstrip(), HINT)
            self.assertIn("datei21.txt", screen[0])
            s.send_keys("Home")
            screen = s.wait_for_screen(lambda screen: screen[0].startswith("┌"),
                                       "the top in view")
            self.assertIn("[..]", screen[2])
            s._tmux("resize-window", "-t", "korvaxi", "-x", "80", "-y", "25")
            s.wait_for_screen(lambda screen: screen[24].startswith("└"), "the whole page")
            self.leave(s, xp)


if __name__ == "__main__":
    h.main()
