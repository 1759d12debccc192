"""The selector on terminals lower than the 80 x 25 screen: 80 x 24, the usual size of a
terminal window, shows the page but its bottom frame line, cell for cell; a lower one
shows the part that holds the box asking a question, with the hint to enlarge it below."""

import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import tmux_harness as h  # noqa: E402
from terminal_output_test import cells  # noqa: E402

START = " Directory X:\\FILES\\ "
LEAVE = "Beenden, ohne die Nachricht zu senden? (J/N)"
HINT = "Bitte das Terminal auf 80 x 25 vergrößern / Please enlarge to 80 x 25"


def text(row) -> str:
    return "".join(cell[0] for cell in row)


class SmallTerminalTest(unittest.TestCase):
    def test_80_by_24_shows_all_but_the_bottom_frame_line(self):
        with h.XpDir() as xp, h.Session(xp, size=(80, 24)) as s:
            s.wait_for_text(START)
            page = cells(s)[:24]
            s.send_keys("F10")
            s.wait_for_text(LEAVE)
            question = cells(s)[:24]
            s.resize(80, 25)
            s.wait_for_screen(lambda screen: screen[24].startswith("└"), "the bottom row")
            full_question = cells(s)
            s.send_keys("n")
            s.wait_for_screen(lambda screen: LEAVE not in "\n".join(screen), "the page again")
            full_page = cells(s)
            s.send_keys("Escape")
            self.assertEqual(s.wait_for_exit().exit_code, 0)
        self.assertEqual(page, full_page[:24])
        self.assertEqual(question, full_question[:24])
        self.assertIn("<Esc> = Exit", text(page[23]))  # the key-help line, no hint in its place

    def test_a_low_terminal_shows_the_question_it_asks(self):
        with h.XpDir() as xp, h.Session(xp, size=(80, 12)) as s:
            screen = s.wait_for_text(START)
            self.assertEqual(screen[11].rstrip(), HINT)
            # The highlight on the list's first row keeps the top of the page in view; the
            # question lies below it, and the view moves down to it.
            s.send_keys("F10")
            screen = s.wait_for_text(LEAVE)
            self.assertNotIn(START, screen[0])
            self.assertEqual(screen[11].rstrip(), HINT)
            s.send_keys("n")
            screen = s.wait_for_text(START)
            self.assertNotIn(LEAVE, "\n".join(screen))
            s.send_keys("F10")
            s.wait_for_text(LEAVE)
            s.send_text("J")
            result = s.wait_for_exit()
        self.assertEqual(result.exit_code, 0, result.stderr)
        self.assertIn("Nichts gesendet.", "\n".join(result.screen))


if __name__ == "__main__":
    unittest.main()
