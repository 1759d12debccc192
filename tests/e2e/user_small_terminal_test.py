"""The selector on terminals lower than the 80 x 25 screen: 80 x 24, the usual size of a
terminal window, shows the page but its bottom frame line, cell for cell, and that line in the place of
the key help while it counts marked files; a lower one
shows the part that holds the box asking a question, with the hint to enlarge it below."""

import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import tmux_harness as h  # noqa: E402
from terminal_output_test import cells  # noqa: E402
from terminal_types_test import sgr_mouse  # noqa: E402

START = " Directory X:\\FILES\\ "
MARKED = " 1 Datei markiert (174 Bytes) "
KEY_HELP = "<Esc> = Exit"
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

    def test_80_by_24_shows_the_count_of_marked_files_in_the_place_of_the_key_help(self):
        with h.XpDir() as xp, h.Session(xp, size=(80, 24)) as s:
            s.wait_for_text(START)
            s.send_text("n")
            s.wait_for_highlight("notizen.txt")
            s.send_text(" ")
            s.wait_for_screen(lambda screen: MARKED in screen[23], "the count on the last row")
            # A click where the count is seen holds no entry: nothing changes.
            for _ in range(2):
                s._tmux("send-keys", "-t", "korvaxi", "-H", *sgr_mouse(0, 30, 23),
                        *sgr_mouse(0, 30, 23, press=False))
            s.send_keys("Up")
            s.wait_for_highlight("notizen.txt")
            marked = cells(s)[:24]
            s.resize(80, 25)
            s.wait_for_screen(lambda screen: MARKED in screen[24], "the bottom row")
            full = cells(s)
            s.resize(80, 24)
            s.wait_for_screen(lambda screen: MARKED in screen[23], "the count again")
            s.send_text(" ")  # the mark taken away: the key help comes back
            s.wait_for_screen(lambda screen: KEY_HELP in screen[23], "the key help")
            unmarked = s.screen()
            s.send_keys("F10")
            s.wait_for_text(LEAVE)
            s.send_text("J")
            self.assertEqual(s.wait_for_exit().exit_code, 0)
        self.assertEqual(marked, full[:23] + [full[24]])
        self.assertTrue(text(marked[23]).startswith("└────" + MARKED + "─"), text(marked[23]))
        self.assertNotIn("markiert", "\n".join(unmarked))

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
