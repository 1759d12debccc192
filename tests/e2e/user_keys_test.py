"""A user who looks at what is attached, takes a file back, leaves without sending, returns
to the last place and searches in the names."""

import collections
import re
import unittest

import tmux_harness as h

START = " Directory X:\\FILES\\ "
FILES = {name: name.encode("cp437") for name in ("telefon.csv", "notizen.txt",
                                                 "Bericht über.txt")}


def highlighted_among(s: h.Session, names: list[str]) -> str:
    """Of the screen rows that show one of `names` (the last such row for each), the name on
    the one row whose colours differ from all the others; empty when none can be told."""
    plain, styled = s.screen(), s.styled_screen()
    rows = {}
    for r, line in enumerate(plain):
        for name in names:
            if name in line:
                rows[name] = r
    signature = {name: tuple(re.findall(r"\x1b\[[0-9;:]*m", styled[r])) for name, r in rows.items()}
    counts = collections.Counter(signature.values())
    unique = [name for name in rows if counts[signature[name]] == 1]
    return unique[0] if len(unique) == 1 and len(rows) > 1 else ""


# The entries of the sample's FILES directory, in the order listed.
SAMPLE_ENTRIES = ["[..]", "[Bilder]", "Bericht über.txt", "notizen.txt", "telefon.csv"]


def open_search_box(s: h.Session) -> None:
    """From the selector's start, opens the `/` box."""
    s.wait_for_text(START)
    s.send_text("/")
    s.wait_for_text(" Suche im Namen ")


def wait_for_highlight_among(s: h.Session, name: str, names: list[str]) -> None:
    """Waits until `name` is the highlighted one on a whole frame (see wait_for_screen)."""
    def check():
        before = s.screen()
        return (highlighted_among(s, names) == name and s.not_writing()
                and s.screen() == before)
    h.wait_until(check, what=f"highlight on {name!r}", describe=s.screen_text)


def size_text(size: int) -> str:
    return f"{size:,}".replace(",", ".").rjust(13)


class KeysTest(unittest.TestCase):
    def choose(self, s: h.Session, letter: str, name: str) -> None:
        """Types `letter`, waits for the highlight on `name`, takes that file and waits for
        the next selector."""
        s.wait_for_text(START)
        s.wait_for_highlight("[..]")
        s.send_text(letter)
        s.wait_for_highlight(name)
        s.send_keys("Enter")
        s.wait_for_text("Datei kodiert.")

    def expected(self, xp: h.XpDir, original: bytes, names: list[str]) -> bytes:
        """The message that choosing `names` alone, in this order, delivers (MID aside)."""
        types = {"telefon.csv": b"application/octet-stream", "notizen.txt": b"text/plain",
                 "Bericht über.txt": b"text/plain"}
        parts = [h.expected_part(name, types[name], xp.read("FILES/" + name))
                 for name in names]
        _, body = h.split_xp(original)
        latin1 = body.decode("cp437").encode("latin-1")
        length = len(latin1) + sum(map(len, parts)) + 171
        return h.expected_message(h.sample_header(length), latin1, b"iso-8859-1", b"8bit",
                                  parts)

    def test_f2_lists_the_files_and_del_takes_one_back(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            original = xp.read("TEMP/KVXMMSG.TMP")
            s.wait_for_text(START)
            s.send_keys("F2")
            s.wait_for_text("Noch keine Datei angehängt.")
            s.send_keys("F2")
            s.wait_for_screen(lambda screen: not any("Angehängte" in l for l in screen),
                              "the box closed")
            self.choose(s, "t", "telefon.csv")
            self.choose(s, "n", "notizen.txt")
            self.choose(s, "b", "Bericht über.txt")
            s.wait_for_highlight("[..]")
            s.send_keys("Down")
            s.wait_for_highlight("[Bilder]")
            before = s.screen()

            s.send_keys("F2")
            screen = "\n".join(s.wait_for_text(" Angehängte Dateien "))
            attached = ["telefon.csv", "notizen.txt", "Bericht über.txt"]
            for number, name in enumerate(attached, 1):
                size = len(xp.read("FILES/" + name))
                self.assertIn(f"{number:3d}  {size_text(size)}  {name}", screen)
            # The box's highlight starts on the first file.
            wait_for_highlight_among(s, "telefon.csv", attached)
            s.send_keys("Down")
            wait_for_highlight_among(s, "notizen.txt", attached)
            s.send_keys("DC")
            s.wait_for_text("Datei notizen.txt aus der Nachricht entfernen? (J/N)")
            s.send_text("j")
            size = len(xp.read("FILES/Bericht über.txt"))
            screen = "\n".join(s.wait_for_text(f"  2  {size_text(size)}  Bericht über.txt"))
            self.assertNotIn("notizen.txt ", screen.split("Angehängte Dateien")[1])
            # Its part file is gone at once; the others stay.
            self.assertEqual(xp.listing("TEMP"), ["KVXBODY.TMP", "KVXHEAD.TMP", "KVXMA1.TMP",
                                                  "KVXMA3.TMP", "KVXMMSG.TMP"])
            s.send_keys("Escape")
            # The selector as it was, but for the check mark of the file taken back.
            before = [l.replace("√", " ") if "notizen.txt" in l else l for l in before]
            self.assertEqual(s.wait_for_screen(lambda screen: screen == before,
                                               "the selector as it was"), before)
            result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            delivered = xp.delivered().read_bytes()
            self.assertEqual(xp.listing("TEMP"), [])
            expected = self.expected(xp, original, ["telefon.csv", "Bericht über.txt"])

        self.assertEqual(delivered, h.with_new_mid(expected, delivered, b"heimnetz.example"))
        h.check_length(delivered)

    def test_f10_and_yes_leaves_everything_as_xp_left_it(self):
        with h.XpDir() as xp:
            xp.write("AUTOEXEC/HEIMNETZ.IPS", b"an earlier result\r\n")
            before = h.snapshot(xp)
            with h.Session(xp) as s:
                self.choose(s, "t", "telefon.csv")
                s.wait_for_text(START)
                s.send_keys("F10")
                s.wait_for_text("Beenden, ohne die Nachricht zu senden? (J/N)")
                s.send_text("J")
                result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertEqual(h.snapshot(xp), before)
            self.assertIn("Nichts gesendet. Die Nachricht bleibt erhalten: X:\\TEMP\\KVXMMSG.TMP",
                          "\n".join(result.screen))

    def test_f10_and_no_goes_on_and_ctrl_x_asks_too(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            s.wait_for_text(START)
            s.send_keys("Down")
            s.wait_for_highlight("[Bilder]")
            before = s.screen()
            for key, answer in (("F10", "n"), ("C-x", "Escape")):
                s.send_keys(key)
                s.wait_for_text("Beenden, ohne die Nachricht zu senden? (J/N)")
                s.send_keys(answer)
                self.assertEqual(s.wait_for_screen(lambda screen: screen == before,
                                                   "the selector as it was"), before)
            s.send_keys("Home")
            self.choose(s, "t", "telefon.csv")
            s.wait_for_text(START)
            result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            part = list(h.parse_message(xp.delivered().read_bytes()).iter_parts())[1]
            self.assertEqual(part.get_filename(), "telefon.csv")

    def test_tab_returns_to_the_last_place_and_backspace_goes_up(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            s.wait_for_text(START)
            s.send_keys("Tab")  # nothing attached yet: nothing happens
            s.send_keys("Down")
            s.wait_for_highlight("[Bilder]")
            s.send_keys("Right")
            s.wait_for_text(" Directory X:\\FILES\\Bilder\\ ")
            s.send_keys("End", "Right")  # on a file: nothing
            s.send_text("w")
            s.wait_for_highlight("wochenende.png")
            s.send_keys("Enter")
            s.wait_for_text(START)
            s.wait_for_highlight("[..]")
            s.send_keys("Tab")
            s.wait_for_text(" Directory X:\\FILES\\Bilder\\ ")
            s.wait_for_highlight("wochenende.png")
            s.send_keys("BSpace")
            s.wait_for_text(START)
            s.send_keys("Left")
            s.wait_for_text(" Directory X:\\ ")
            s.send_keys("Left")  # a drive root: nothing
            s.send_keys("F1")
            s.wait_for_text(" Tasten der Dateiauswahl ")
            help_box = "\n".join(s.wait_for_text("Weiter mit beliebiger Taste"))
            for line in ("Mausklick", "Mausrad", "Strg+L   ", "Bildschirm neu zeichnen"):
                self.assertIn(line, help_box)
            s.send_keys("Escape")
            screen = "\n".join(s.wait_for_screen(
                lambda screen: not any("Tasten der" in l for l in screen), "help closed"))
            self.assertIn(" Directory X:\\ ", screen)
            result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            part = list(h.parse_message(xp.delivered().read_bytes()).iter_parts())[1]
            self.assertEqual(part.get_filename(), "wochenende.png")

    def test_slash_finds_a_name_by_a_part_in_its_middle(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            open_search_box(s)
            s.send_text("TIZ")
            wait_for_highlight_among(s, "notizen.txt", SAMPLE_ENTRIES)
            s.send_keys("BSpace", "BSpace", "BSpace")
            s.send_text("ICH")
            wait_for_highlight_among(s, "Bericht über.txt", SAMPLE_ENTRIES)
            s.send_keys("Enter")
            s.wait_for_screen(lambda screen: not any("Suche im" in l for l in screen),
                              "the search box closed")
            s.attach_highlighted()
            result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            part = list(h.parse_message(xp.delivered().read_bytes()).iter_parts())[1]
            self.assertEqual(part.get_payload(decode=True), xp.read("FILES/Bericht über.txt"))


    def test_slash_goes_on_to_the_next_and_previous_match_and_says_when_none(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            open_search_box(s)
            s.send_text("e")
            wait_for_highlight_among(s, "[Bilder]", SAMPLE_ENTRIES)
            for key, name in (("Down", "Bericht über.txt"), ("C-n", "notizen.txt"),
                              ("Down", "telefon.csv"), ("Down", "[Bilder]"),
                              ("Up", "telefon.csv"), ("C-p", "notizen.txt")):
                s.send_keys(key)
                wait_for_highlight_among(s, name, SAMPLE_ENTRIES)
            s.send_text("q")
            s.wait_for_text(" kein Treffer ")
            wait_for_highlight_among(s, "notizen.txt", SAMPLE_ENTRIES)
            s.send_keys("Enter")
            s.wait_for_screen(lambda screen: not any("Suche im" in l for l in screen),
                              "the search box closed")
            s.attach_highlighted()
            result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            part = list(h.parse_message(xp.delivered().read_bytes()).iter_parts())[1]
            self.assertEqual(part.get_filename(), "notizen.txt")


if __name__ == "__main__":
    h.main()
