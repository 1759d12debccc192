"""A user who chooses as from a file manager: a message that grows past MAXSIZE asks before
it goes."""

import os
import re
import unittest

import tmux_harness as h

START = " Directory X:\\FILES\\ "


def set_ini(xp: h.XpDir, line: bytes) -> None:
    """Adds `line` to the sample's KORVAXI.INI."""
    xp.write("KORVAXI.INI", xp.read("KORVAXI.INI") + line + b"\r\n")


class SizeWarningTest(unittest.TestCase):
    def test_a_message_past_maxsize_asks_and_no_goes_back_to_the_selector(self):
        with h.XpDir() as xp:
            set_ini(xp, b"MAXSIZE=1024")
            xp.write("FILES/gross.bin", os.urandom(1536 * 1024))
            with h.Session(xp) as s:
                s.wait_for_text(START)
                s.send_text("g")
                s.wait_for_highlight("gross.bin")
                s.send_keys("Enter")
                s.wait_for_text("Datei kodiert.")
                s.wait_for_highlight("[..]")
                s.send_text("t")
                s.wait_for_highlight("telefon.csv")
                s.send_keys("Escape")
                screen = "\n".join(s.wait_for_text("Trotzdem senden? (J/N)"))
                self.assertRegex(screen, r"Die Nachricht wird 2,[0-9] MB groß "
                                         r"\(höchstens 1,0 MB sind eingestellt\)\.")
                s.send_text("n")
                # Back where Esc was typed; F2 takes the large file back.
                s.wait_for_highlight("telefon.csv")
                s.send_keys("F2")
                s.wait_for_text(" Angehängte Dateien ")
                s.send_keys("DC")
                s.wait_for_text("aus der Nachricht entfernen? (J/N)")
                s.send_text("j")
                s.wait_for_text("Noch keine Datei angehängt.")
                s.send_keys("Escape")
                s.wait_for_highlight("telefon.csv")
                s.send_keys("Enter")
                s.wait_for_text("Datei kodiert.")
                s.wait_for_highlight("[..]")
                s.send_keys("Escape")
                result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            delivered = xp.delivered().read_bytes()
            self.assertIn(b'filename="telefon.csv"', delivered)
            self.assertNotIn(b"gross.bin", delivered)
            h.check_length(delivered)
            self.assertEqual(xp.listing("TEMP"), [])


if __name__ == "__main__":
    h.main()
