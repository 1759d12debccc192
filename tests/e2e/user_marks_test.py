"""A user who marks several files with Space and Insert, in two directories, and attaches
them at once with Enter, or with Esc and J; and who takes marks away again."""

import unittest

import tmux_harness as h

START = " Directory X:\\FILES\\ "


class MarksTest(unittest.TestCase):
    def filenames(self, xp: h.XpDir) -> list[str]:
        parts = list(h.parse_message(xp.delivered().read_bytes()).iter_parts())[1:]
        return [part.get_filename() for part in parts]

    def mark_three(self, s: h.Session) -> None:
        """notizen.txt with Space, dom.png in Bilder with Insert, then telefon.csv back in
        FILES: the bottom frame line counts them."""
        s.wait_for_text(START)
        s.send_text("n")
        s.wait_for_highlight("notizen.txt")
        s.send_text(" ")
        s.wait_for_highlight("telefon.csv")
        s.wait_for_text(" 1 Datei markiert (174 Bytes) ")
        self.assertIn("...A*notizen.txt", s.screen_text())
        s.send_keys("Home", "Down", "Enter")
        s.wait_for_text(" Directory X:\\FILES\\Bilder\\ ")
        s.send_text("d")
        s.wait_for_highlight("dom.png")
        s.send_keys("IC")
        s.wait_for_text(" 2 Dateien markiert ")
        s.send_keys("BSpace")
        s.wait_for_text(START)
        s.wait_for_text("...A*notizen.txt")
        s.send_text("t")
        s.wait_for_highlight("telefon.csv")
        s.send_text(" ")
        s.wait_for_text(" 3 Dateien markiert ")

    def test_enter_attaches_the_marked_files_in_the_order_marked(self):
        with h.XpDir() as xp, h.Session(xp, env={"NO_COLOR": "1"}) as s:
            self.mark_three(s)
            s.attach_highlighted()
            s.wait_for_screen(lambda screen: not any("markiert" in l for l in screen),
                              "the marks are gone")
            result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertEqual(self.filenames(xp), ["notizen.txt", "dom.png", "telefon.csv"])
            self.assertEqual(xp.listing("TEMP"), [])

    def test_esc_with_marks_asks_and_j_attaches_them_first(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            self.mark_three(s)
            s.send_keys("Escape")
            s.wait_for_text("Die 3 markierten Dateien vor dem Senden anhängen? (J/N)")
            s.send_keys("Escape")  # put aside: the selector with its marks
            s.wait_for_screen(lambda screen: not any("(J/N)" in l for l in screen),
                              "the question put aside")
            s.wait_for_text(" 3 Dateien markiert ")
            s.send_keys("Escape")
            s.wait_for_text("(J/N)")
            s.send_text("j")
            result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertEqual(self.filenames(xp), ["notizen.txt", "dom.png", "telefon.csv"])

    def test_insert_and_space_take_a_mark_away_and_only_move_on_a_directory(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            s.wait_for_text(START)
            s.wait_for_highlight("[..]")
            s.send_keys("IC")
            s.wait_for_highlight("[Bilder]")
            s.send_text(" ")
            s.wait_for_highlight("Bericht über.txt")
            self.assertNotIn("markiert", s.screen_text())
            s.send_keys("IC")
            s.wait_for_highlight("notizen.txt")
            s.send_text(" ")
            s.wait_for_highlight("telefon.csv")
            s.wait_for_text(" 2 Dateien markiert (295 Bytes) ")
            # Back on Bericht über.txt (a marked row's highlight is not told from its mark):
            # Space takes the mark away that Insert set, and Insert the one Space set.
            s.send_keys("Up", "Up")
            s.send_text(" ")
            s.wait_for_text(" 1 Datei markiert (174 Bytes) ")
            s.send_keys("IC")
            s.wait_for_highlight("telefon.csv")
            s.wait_for_screen(lambda screen: not any("markiert" in l for l in screen),
                              "no marks left")
            self.assertNotIn("*", "".join(line[20:21] for line in s.screen()[2:23]))
            # Without marks Enter attaches the highlighted file alone.
            s.attach_highlighted()
            result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertEqual(self.filenames(xp), ["telefon.csv"])


if __name__ == "__main__":
    h.main()
