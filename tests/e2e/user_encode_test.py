"""What the user meets while a chosen file is encoded: a file that cannot be read gets its
error box with no word of success before it, and after the delivery the console and
standard error name the file that the message went without."""

import time
import unittest

import tmux_harness as h

START = " Directory X:\\FILES\\ "


def screens_until(s: h.Session, text: str) -> list[str]:
    """Every screen seen, as fast as tmux shows them, until `text` is on one."""
    seen = []
    deadline = time.monotonic() + h.TIMEOUT
    while time.monotonic() < deadline:
        screen = s.screen_text()
        seen.append(screen)
        if text in screen:
            return seen
    raise AssertionError(f"{text!r} never showed; last screen:\n{seen[-1]}")


class UnreadableFileTest(unittest.TestCase):
    def test_the_error_box_comes_without_success_and_the_file_is_named_after_delivery(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            s.wait_for_text(START)
            s.send_text("t")
            s.wait_for_highlight("telefon.csv")
            xp.remove("FILES/telefon.csv")  # gone between the listing and Enter
            s.send_keys("Enter")
            seen = screens_until(s, "Fehler beim Lesen der Datei")
            self.assertFalse(any("Datei kodiert." in screen for screen in seen),
                             "the notice of success showed before the error box")

            s.send_keys("Space")
            result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertIn("Die Nachricht ist ohne diese Datei abgelegt: X:\\FILES\\telefon.csv",
                          [line.rstrip() for line in result.screen])
            self.assertIn(f"korvaxi: the message was delivered without {xp.path}/FILES/telefon.csv",
                          result.stderr.splitlines())
            self.assertEqual(len(list(h.parse_message(xp.delivered().read_bytes()).iter_parts())),
                             1)
            self.assertEqual(xp.listing("TEMP"), [])


if __name__ == "__main__":
    h.main()
