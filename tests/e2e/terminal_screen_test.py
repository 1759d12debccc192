"""The screen on a real terminal: screen_demo (tests/tools) runs in a detached tmux pane;
the tests read the pane back, send keys and signals, and look at the terminal afterwards.

SCREEN_DEMO names the built program. Every wait polls with the harness's timeout.
"""

import os
import pathlib
import re
import shlex
import signal
import subprocess
import unittest

import tmux_harness as h

TIMEOUT = h.TIMEOUT
HINT = "Bitte das Terminal auf 80 x 25 vergrößern"


def demo() -> str:
    path = os.environ.get("SCREEN_DEMO")
    if not path:
        raise unittest.SkipTest("SCREEN_DEMO is not set")
    return str(pathlib.Path(path).resolve())


class Pane:
    """One tmux server with one pane running `sh -c` around the demo."""

    def __init__(self, args=(), width=80, height=25, env=None):
        exports = " ".join(f"{k}={shlex.quote(v)}" for k, v in (env or {}).items())
        # After the demo: its status, the terminal's modes, and whether Ctrl-C works again.
        script = (
            f"env TERM=tmux-256color LANG=C.UTF-8 {exports} {shlex.quote(demo())} "
            f"{' '.join(map(shlex.quote, args))}; echo \"status $?\"; "
            "stty -a | tr ' ;' '\\n\\n' | grep -x -e '-\\?isig' -e '-\\?icanon' -e '-\\?echo'"
            " | tr '\\n' ' '; echo; echo END; "
            "trap 'echo CTRL-C-WORKS' INT; while :; do sleep 0.05; done")
        self.server = h.TmuxServer()
        try:
            self.server.start("sh -c " + shlex.quote(script), width, height)
        except BaseException:
            self.server.close()
            raise

    def tmux(self, *args) -> str:
        return self.server.run(*args)

    def close(self):
        self.server.close()

    def lines(self, escapes=False):
        return self.tmux("capture-pane", "-p", *(["-e"] if escapes else [])).split("\n")

    def text_at(self, column, row, length):
        lines = self.lines()
        line = lines[row] if row < len(lines) else ""
        return line[column:column + length]

    def flag(self, name) -> str:
        return self.tmux("display", "-p", "#{" + name + "}").strip()

    def wait_for(self, condition, what):
        """Waits until `condition` holds on a whole frame: no process of the pane writes,
        and the screen stays as it was when the condition held."""
        def whole():
            before = self.lines()
            return (condition() and not h.writing(self.flag("pane_pid"))
                    and self.lines() == before)
        h.wait_until(whole, what=what, describe=lambda: "screen:\n" + "\n".join(self.lines()))

    def wait_text(self, column, row, text):
        self.wait_for(lambda: self.text_at(column, row, len(text)) == text,
                      f"{text!r} at column {column}, row {row}")

    def wait_line(self, text):
        self.wait_for(lambda: any(text in line for line in self.lines()), repr(text))

    def demo_pid(self) -> int:
        shell = int(self.flag("pane_pid"))
        children = pathlib.Path(f"/proc/{shell}/task/{shell}/children").read_text().split()
        return int(children[0])


class TerminalTest(unittest.TestCase):
    def start(self, *args, **kwargs) -> Pane:
        pane = Pane(args, **kwargs)
        self.addCleanup(pane.close)
        return pane

    def assert_boxes_shown(self, pane):
        pane.wait_text(29, 11, "Datei wird kodiert...")
        self.assertEqual(pane.text_at(0, 0, 16), "┌─ C:\\XP\\FILES ─")
        self.assertEqual(pane.text_at(79, 0, 1), "┐")
        self.assertEqual(pane.text_at(0, 24, 2), "└─")
        self.assertEqual(pane.text_at(18, 9, 3), "┌──")
        self.assertEqual(pane.text_at(61, 15, 3), "┘▒▒")
        self.assertEqual(pane.text_at(20, 16, 44), "▒" * 44)
        self.assertEqual(pane.text_at(20, 13, 40), "▓" * 20 + "░" * 20)
        self.assertEqual(pane.flag("alternate_on"), "1")
        self.assertEqual(pane.flag("cursor_flag"), "0")

    def assert_terminal_restored(self, pane, status, banner_kept=True):
        pane.wait_line("END")
        lines = pane.lines()
        if banner_kept:  # only a terminal with a full-screen view of its own keeps it
            self.assertEqual(lines[0], "screen demo: Grüße")
        self.assertIn(f"status {status}", lines)
        self.assertIn("isig icanon echo", " ".join(lines))
        self.assertEqual(pane.flag("alternate_on"), "0")
        self.assertEqual(pane.flag("cursor_flag"), "1")
        pane.tmux("send-keys", "C-c")
        pane.wait_line("CTRL-C-WORKS")

    def test_boxes_keys_error_box_and_restored_terminal(self):
        pane = self.start()
        self.assert_boxes_shown(pane)
        # Colours: 16 of them, the bright background of bit 7 included.
        escapes = "\n".join(pane.lines(escapes=True)[2:4])
        self.assertIn("\x1b[93m\x1b[44mANHANG.TXT", escapes)
        self.assertIn("\x1b[97m\x1b[100mbright background", escapes)

        for keys, shown in [(["C-c"], "key 2E03 char 03"), (["C-\\"], "key 2B1C char 1C"),
                            (["C-z"], "key 2C1A char 1A"), (["Up"], "key 4800 char E0"),
                            (["PageDown"], "key 5100 char E0"), (["M-a"], "key 1E00 char 00"),
                            (["Escape"], "key 011B char 1B"), (["-l", "ä"], "key 2884 char 84"),
                            (["q"], "key 1071 char 71")]:
            with self.subTest(keys=keys):
                pane.tmux("send-keys", *keys)
                pane.wait_text(20, 14, shown)
        self.assertEqual(pane.flag("alternate_on"), "1")  # the break keys ended nothing

        pane.tmux("send-keys", "Enter")
        pane.wait_text(26, 11, "Es trat ein Fehler auf:")
        self.assertEqual(pane.text_at(26, 12, 29), "fehlerhafte AUTOEXEDIR-Angabe")
        self.assertEqual(pane.text_at(24, 9, 33), "┌" + "─" * 31 + "┐")
        pane.tmux("send-keys", "x")
        self.assert_terminal_restored(pane, 0)
        self.assertEqual(pane.lines()[1], "demo done, video segment B800")

    def test_signals_while_a_box_is_shown_restore_the_terminal(self):
        for name, number in [("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)]:
            with self.subTest(signal=name):
                pane = self.start()
                self.assert_boxes_shown(pane)
                os.kill(pane.demo_pid(), number)
                # The signal still ends the program, as it would have without us.
                self.assert_terminal_restored(pane, 128 + number)

    def test_eight_colour_and_monochrome_forms(self):
        cases = [
            # 1Eh and 8Fh: bright foregrounds as bold, bright backgrounds as the plain ones.
            ({"TERM": "xterm"}, "B800", "\x1b[1m\x1b[33m\x1b[44mANHANG.TXT", False),
            ({"NO_COLOR": "1"}, "B000", "\x1b[7m", True),
            ({"TERM": "vt100"}, "B000", "\x1b[7m", True),  # no colours, no full-screen view
        ]
        for env, segment, shown, monochrome in cases:
            with self.subTest(env=env):
                pane = self.start(env=env)
                pane.wait_text(29, 11, "Datei wird kodiert...")
                escapes = "\n".join(pane.lines(escapes=True))
                self.assertIn(shown, escapes)
                self.assertNotIn("$<", escapes)  # terminfo delays are not text
                colours = re.search(r"\x1b\[[0-9;]*(3[0-7]|4[0-7]|9[0-7]|10[0-7])m", escapes)
                self.assertEqual(colours is None, monochrome)
                pane.tmux("send-keys", "Enter")
                pane.wait_text(26, 11, "Es trat ein Fehler auf:")
                pane.tmux("send-keys", "Enter")
                self.assert_terminal_restored(pane, 0, banner_kept=env.get("TERM") != "vt100")
                self.assertIn(f"demo done, video segment {segment}", pane.lines())

    def test_small_terminal_shows_what_fits_and_a_hint_until_enlarged(self):
        pane = self.start(width=60, height=20)
        pane.wait_text(0, 19, HINT)
        self.assertEqual(pane.text_at(0, 0, 16), "┌─ C:\\XP\\FILES ─")
        self.assertEqual(pane.text_at(18, 9, 3), "┌──")
        self.assertEqual(len(pane.lines()[0].rstrip()), 60)
        pane.tmux("resize-window", "-x", "90", "-y", "30")
        pane.wait_text(79, 0, "┐")
        self.assertNotIn(HINT, "\n".join(pane.lines()))
        self.assert_boxes_shown(pane)
        pane.tmux("send-keys", "Enter")
        pane.wait_text(26, 11, "Es trat ein Fehler auf:")
        pane.tmux("send-keys", "Enter")
        self.assert_terminal_restored(pane, 0)

    def test_progress_track_is_seen_to_the_end(self):
        pane = self.start("progress")
        pane.wait_text(20, 13, "▓" * 40)
        pane.tmux("send-keys", "Enter")
        self.assert_terminal_restored(pane, 0)

    def test_resize_while_the_program_works_is_redrawn(self):
        pane = self.start("busy")
        pane.wait_text(20, 13, "▓" * 10 + "░" * 30)
        pane.tmux("resize-window", "-x", "60", "-y", "12")
        pane.wait_text(0, 11, HINT[:60])
        pane.tmux("resize-window", "-x", "80", "-y", "25")
        pane.wait_text(20, 16, "▒" * 44)  # the box's lower rows, lost while small
        self.assertEqual(pane.text_at(18, 15, 46), "└" + "─" * 42 + "┘▒▒")
        self.assertEqual(pane.text_at(20, 13, 40), "▓" * 10 + "░" * 30)
        os.kill(pane.demo_pid(), signal.SIGTERM)
        self.assert_terminal_restored(pane, 128 + signal.SIGTERM)

    def test_console_line_under_a_box_is_seen_on_the_normal_screen(self):
        pane = self.start("refusal")
        pane.wait_line("Binärnachricht: abgelehnt")
        self.assertEqual(pane.lines()[:2], ["screen demo: Grüße", "Binärnachricht: abgelehnt"])
        self.assertEqual(pane.flag("alternate_on"), "0")
        pane.tmux("send-keys", "Enter")
        self.assert_terminal_restored(pane, 0)

    def test_without_a_terminal_it_ends_at_once(self):
        result = subprocess.run([demo()], stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=TIMEOUT, env=dict(os.environ, LANG="C.UTF-8"))
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.decode("utf-8"),
                         "screen demo: Grüße\r\ndemo done, video segment B800\r\n")
        self.assertIn(b"not a terminal", result.stderr)


if __name__ == "__main__":
    h.main()
