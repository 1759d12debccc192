"""A user who attaches many files and pages through them in the F2 box, and one who drags
files onto the terminal, which pastes their paths."""

import collections
import re
import unittest
import urllib.parse

import tmux_harness as h

START = " Directory X:\\FILES\\ "
MANY = [f"f{n:02d}.txt" for n in range(1, 15)]


def highlighted_file(s: h.Session) -> str:
    """Of the F2 box's rows of files, the name on the one row whose colours differ from all
    the others; empty when none can be told."""
    plain, styled = s.screen(), s.styled_screen()
    rows = {}
    for r, line in enumerate(plain):
        for name in MANY:
            if f"  {name}  " in line:
                rows[name] = r
    signature = {n: tuple(re.findall(r"\x1b\[[0-9;:]*m", styled[r])) for n, r in rows.items()}
    counts = collections.Counter(signature.values())
    unique = [n for n in rows if counts[signature[n]] == 1]
    return unique[0] if len(unique) == 1 else ""


def wait_for_file(s: h.Session, name: str) -> list[str]:
    def check():
        before = s.screen()
        ok = highlighted_file(s) == name and s.not_writing() and s.screen() == before
        return before if ok else None
    return h.wait_until(check, what=f"highlight on {name!r}", describe=s.screen_text)


def box_rows(screen: list[str]) -> list[str]:
    return [line[2:78].rstrip() for line in screen if re.search(r"  f\d\d\.txt  ", line)]


def bracketed_paste(s: h.Session, text: str) -> None:
    data = b"\x1b[200~" + text.encode() + b"\x1b[201~"
    s._tmux("send-keys", "-t", "korvaxi", "-H", *(f"{b:02x}" for b in data))


class DropTest(unittest.TestCase):
    def test_f2_pages_through_many_files_and_tells_the_size_sent(self):
        with h.XpDir() as xp:
            for n, name in enumerate(MANY, 1):
                xp.write("FILES/Viele/" + name, bytes([96 + n]) * (100 * n))
            with h.Session(xp) as s:
                s.wait_for_text(START)
                s.wait_for_highlight("[..]")
                s.send_keys("Down", "Down")
                s.wait_for_highlight("[Viele]")
                s.send_keys("Enter")
                s.wait_for_text(" Directory X:\\FILES\\Viele\\ ")
                s.send_keys("Down")
                s.wait_for_highlight("f01.txt")
                for _ in MANY:
                    s.send_text(" ")
                s.wait_for_text(" 14 Dateien markiert (10.500 Bytes) ")
                s.send_keys("Enter")
                s.wait_for_screen(lambda screen: START in screen[0]
                                  and not any("Datei kodiert" in l for l in screen),
                                  "the selector after the fourteenth file", timeout=60)
                s.send_keys("F2")
                screen = wait_for_file(s, "f01.txt")
                rows = box_rows(screen)
                self.assertEqual(len(rows), 12)
                self.assertTrue(rows[0].startswith("   1            100  f01.txt  X:\\FILES\\Viele\\"),
                                rows[0])
                self.assertTrue(rows[11].startswith("▼ 12          1.200  f12.txt"), rows[11])
                total = [l for l in screen if "Dateien angehängt" in l]
                self.assertEqual(len(total), 1, screen)
                match = re.search(r"14 Dateien angehängt, die Nachricht wird ([\d.]+) Bytes groß\.",
                                  total[0])
                self.assertIsNotNone(match, total[0])
                told = int(match.group(1).replace(".", ""))
                s.send_keys("End")
                rows = box_rows(wait_for_file(s, "f14.txt"))
                self.assertTrue(rows[0].startswith("▲  3"), rows[0])
                self.assertTrue(rows[11].startswith("  14"), rows[11])
                s.send_keys("PPage")
                wait_for_file(s, "f02.txt")
                s.send_keys("Home")
                wait_for_file(s, "f01.txt")
                s.send_keys("NPage")
                rows = box_rows(wait_for_file(s, "f13.txt"))
                self.assertTrue(rows[0].startswith("▲  2"), rows[0])
                s.send_keys("Up")
                wait_for_file(s, "f12.txt")
                s.send_keys("Escape")
                s.wait_for_screen(lambda screen: not any("Angehängte" in l for l in screen),
                                  "the box closed")
                s.send_keys("Escape")
                result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            delivered = xp.delivered().read_bytes()
            self.assertEqual(len(delivered), told)
            h.check_length(delivered)

    def test_files_dragged_onto_the_terminal_are_attached_after_a_question(self):
        with h.XpDir() as xp, h.Session(xp, env={"NO_COLOR": "1"}) as s:
            s.wait_for_text(START)
            s.wait_for_highlight("[..]")
            before = s.screen()
            bracketed_paste(s, "hallo Welt\r")  # no list of files: nothing happens
            s.wait_for_quiet()
            self.assertEqual(s.screen(), before)
            s.send_keys("Down")
            s.wait_for_highlight("[Bilder]")
            files = xp.file("FILES")
            url = "file://" + urllib.parse.quote(str(files / "Bericht über.txt"))
            bracketed_paste(s, f"'{files / 'telefon.csv'}' {url}\r\n{files}/notizen.txt\n")
            screen = s.wait_for_text("Diese 3 Dateien anhängen? (J/N)")
            text = "\n".join(screen)
            for name in ("telefon.csv", "Bericht über.txt", "notizen.txt"):
                self.assertIn("X:\\FILES\\" + name, text)
            s.send_text("n")
            s.wait_for_screen(lambda screen: not any("(J/N)" in l for l in screen),
                              "the question answered")
            bracketed_paste(s, f"'{files / 'telefon.csv'}' {url}\r\n{files}/notizen.txt\n")
            s.wait_for_text("Diese 3 Dateien anhängen? (J/N)")
            s.send_text("j")
            # Back where it was, the files checked as attached.
            s.wait_for_screen(
                lambda screen: sum("√...A" in l for l in screen) == 3
                and not any("kodiert" in l for l in screen), "the selector again", timeout=30)
            s.wait_for_highlight("[Bilder]")
            s.send_keys("Escape")
            result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            parts = list(h.parse_message(xp.delivered().read_bytes()).iter_parts())[1:]
            self.assertEqual([p.get_filename() for p in parts],
                             ["telefon.csv", "Bericht über.txt", "notizen.txt"])
            self.assertEqual(parts[0].get_payload(decode=True), xp.read("FILES/telefon.csv"))
            self.assertEqual(xp.listing("TEMP"), [])


if __name__ == "__main__":
    h.main()
