"""A keyboard that goes away for good while a question is open: the run ends as Esc always
ended it and delivers, without the marks nobody confirmed, the size question passed over."""

import os
import unittest

import tmux_harness as h


class InputEndTest(unittest.TestCase):
    def test_the_end_of_input_at_the_marks_question_delivers_what_was_attached(self):
        with h.XpDir() as xp:
            xp.write("KORVAXI.INI", xp.read("KORVAXI.INI") + b"MAXSIZE=1024\r\n")
            xp.write("FILES/gross.bin", os.urandom(1536 * 1024))
            # The keys come from a terminal of their own, whose other end the test closes:
            # the program then reads the end of its input, the screen stays in the pane.
            keyboard, keys_end = os.openpty()
            try:
                with h.Session(xp, command=f"./korvaxi < {os.ttyname(keys_end)}") as s:
                    s.wait_for_highlight("[..]")
                    # Each key once the screen it is meant for shows.
                    for typed, wait, then in (
                            ("g", s.wait_for_highlight, "gross.bin"),
                            ("\r", s.wait_for_highlight, "[..]"),
                            ("t", s.wait_for_highlight, "telefon.csv"),
                            (" ", s.wait_for_text, "1 Datei markiert"),
                            ("\x1b", s.wait_for_text, "Die markierte Datei vor dem Senden")):
                        os.write(keyboard, typed.encode())
                        wait(then)
                    os.close(keyboard)
                    keyboard = -1
                    result = s.wait_for_exit()
            finally:
                if keyboard >= 0:
                    os.close(keyboard)
                os.close(keys_end)
            self.assertEqual(result.exit_code, 0, result.stderr)
            delivered = xp.delivered().read_bytes()
            self.assertIn(b'filename="gross.bin"', delivered)
            self.assertNotIn(b"telefon.csv", delivered)
            h.check_length(delivered)
            self.assertEqual(xp.listing("TEMP"), [])


if __name__ == "__main__":
    h.main()
