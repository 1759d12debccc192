"""A user who chooses as from a file manager: a file that cannot be attached is refused where
it is chosen, and a message that grows past MAXSIZE asks before it goes."""

import os
import re
import unittest

import tmux_harness as h

START = " Directory X:\\FILES\\ "


def set_ini(xp: h.XpDir, line: bytes) -> None:
    """Adds `line` to the sample's KORVAXI.INI."""
    xp.write("KORVAXI.INI", xp.read("KORVAXI.INI") + line + b"\r\n")


class RefusedFileTest(unittest.TestCase):
    def test_a_broken_link_and_a_fifo_are_refused_and_the_choice_goes_on(self):
        with h.XpDir() as xp:
            os.symlink("weg.txt", xp.file("FILES/kaputt.txt"))
            os.mkfifo(xp.file("FILES/leitung"))
            with h.Session(xp) as s:
                s.wait_for_text(START)
                for letter, name, reason in (
                        ("k", "kaputt.txt", "Die Verknüpfung führt zu keiner Datei."),
                        ("l", "leitung", "Das ist keine gewöhnliche Datei "
                                         "(eine Pipe, ein Gerät oder ein Socket).")):
                    s.send_text(letter)
                    s.wait_for_highlight(name)
                    s.send_keys("Enter")
                    screen = "\n".join(s.wait_for_text(reason))
                    self.assertIn(" Datei nicht anhängbar ", screen)
                    self.assertIn(name, screen)
                    s.send_keys("Enter")
                    s.wait_for_highlight(name)
                s.send_text("t")
                s.wait_for_highlight("telefon.csv")
                s.send_keys("Enter")
                s.wait_for_text("Datei kodiert.")
                s.wait_for_highlight("[..]")
                result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertEqual(result.stderr, "")
            delivered = xp.delivered().read_bytes()
            self.assertIn(b'filename="telefon.csv"', delivered)
            h.check_length(delivered)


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
                lines = s.wait_for_text("Trotzdem senden? (J/N)")
                screen = "\n".join(lines)
                self.assertRegex(screen, r"Die Nachricht wird 2,[0-9] MB groß "
                                         r"\(höchstens 1,0 MB sind eingestellt\)\.")
                # Over the list as Esc left it: its frame, and telefon.csv highlighted.
                self.assertIn(START, lines[0])
                self.assertIn("<Esc> = Exit", lines[23])
                self.assertIn("telefon.csv", s.highlighted())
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
                result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            delivered = xp.delivered().read_bytes()
            self.assertIn(b'filename="telefon.csv"', delivered)
            self.assertNotIn(b"gross.bin", delivered)
            h.check_length(delivered)
            self.assertEqual(xp.listing("TEMP"), [])

    def test_yes_sends_past_a_limit_of_a_kilobyte(self):
        with h.XpDir() as xp:
            set_ini(xp, b"MAXSIZE=1")
            with h.Session(xp) as s:
                s.wait_for_text(START)
                s.send_text("n")
                s.wait_for_highlight("notizen.txt")
                s.send_keys("Enter")
                s.wait_for_text("Datei kodiert.")
                s.wait_for_highlight("[..]")
                s.send_keys("Escape")
                lines = s.wait_for_text("Trotzdem senden? (J/N)")
                self.assertIn("Die Nachricht wird 0,1 MB groß (höchstens 0,1 MB sind "
                              "eingestellt).", "\n".join(lines))
                self.assertIn(START, lines[0])
                self.assertIn("[..]", s.highlighted())
                s.send_text("j")
                result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertIn(b'filename="notizen.txt"', xp.delivered().read_bytes())


if __name__ == "__main__":
    h.main()
