"""The user's terminal while the program runs and after it: break keys without effect
during the run, and the terminal given back as it was however the program ends."""

import os
import pathlib
import signal
import unittest

import tmux_harness as h


def program_pid(session: h.Session) -> int:
    """The process id of the program: the child of the pane's shell."""
    shell = session.display("#{pane_pid}")

    def child():
        for entry in pathlib.Path("/proc").iterdir():
            if entry.name.isdigit():
                try:
                    fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                if fields[1] == shell:
                    return int(entry.name)
        return None

    return h.wait_until(child, what="the program's process")


class TerminalTest(unittest.TestCase):
    def assert_restored(self, s: h.Session, result: h.Result) -> None:
        self.assertEqual(result.stty_after, result.stty_before, "terminal modes restored")
        self.assertIn(" isig ", " " + result.stty_after.replace("\n", " ") + " ")
        self.assertEqual(s.display("#{alternate_on}"), "0", "normal screen back")
        self.assertEqual(s.display("#{cursor_flag}"), "1", "cursor visible")
        self.assertTrue(result.screen[0].startswith(h.BANNER), result.screen)
        # The pane now waits in `sleep`: Ctrl-C must end it.
        s.send_keys("C-c")
        h.wait_until(s.pane_dead, what="Ctrl-C to end the shell's sleep")

    def test_break_keys_ignored_then_terminal_restored(self):
        # In the sample's colours, and in the monochrome form with the built-in colours
        # (where the highlight shows in reverse video).
        for env in ({}, {"NO_COLOR": "1"}):
            with self.subTest(env=env), h.XpDir() as xp:
                if env:
                    xp.remove("XPOINT.COL")
                with h.Session(xp, env=env) as s:
                    self.break_keys_then_leave(xp, s)

    def break_keys_then_leave(self, xp: h.XpDir, s: h.Session) -> None:
        s.wait_for_text(" Directory X:\\FILES\\ ")
        s.wait_for_highlight("[..]")
        self.assertEqual(s.display("#{alternate_on}"), "1", "full screen while selecting")
        s.send_keys("C-c", "C-\\", "C-z", "Down")
        # The Down after the break keys arrives: they did not end or stop the program.
        s.wait_for_highlight("[Bilder]")
        self.assertFalse(s.ended())
        s.send_keys("Escape")
        result = s.wait_for_exit()
        self.assertEqual(result.exit_code, 0, result.stderr)
        xp.delivered()
        self.assert_restored(s, result)

    def test_terminated_program_restores_terminal_keeps_message_and_removes_work_files(self):
        # At the selector the work files of XP's message are written: each signal takes them.
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=number.name), h.XpDir() as xp, h.Session(xp) as s:
                message = xp.read("TEMP/KVXMMSG.TMP")
                s.wait_for_text(" Directory X:\\FILES\\ ")
                self.assertGreater(len(xp.listing("TEMP")), 1, "work files while selecting")
                os.kill(program_pid(s), number)
                result = s.wait_for_exit()
                self.assertEqual(result.exit_code, 128 + number, "ended by the signal")
                self.assertEqual(xp.read("TEMP/KVXMMSG.TMP"), message, "XP's message is kept")
                self.assertEqual(xp.listing("AUTOEXEC"), [".keep"], "nothing delivered")
                self.assertEqual(xp.listing("TEMP"), ["KVXMMSG.TMP"], "no work file left")
                self.assert_restored(s, result)


if __name__ == "__main__":
    h.main()
