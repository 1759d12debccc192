"""What the user meets when something is wrong: an error box that still lets the message
go out, and the two refusals on the console that keep XP's message."""

import unittest

import tmux_harness as h


class ErrorBoxTest(unittest.TestCase):
    def test_missing_configuration_shows_error_then_delivers_text(self):
        with h.XpDir() as xp:
            xp.remove("KORVAXI.INI")
            original = xp.read("TEMP/KVXMMSG.TMP")
            with h.Session(xp) as s:
                screen = s.wait_for_text("INI-Datei konnte nicht gelesen werden")
                self.assertTrue(any("Es trat ein Fehler auf:" in line for line in screen), screen)
                self.assertFalse(any(" Directory " in line for line in screen),
                                 "no selector before the error")

                s.send_keys("Space")
                result = s.wait_for_exit()
                self.assertEqual(result.exit_code, 0, result.stderr)
                # Without a configuration AUTOEXEC and TEMP beside the program are used.
                delivered = xp.delivered().read_bytes()
                self.assertEqual(xp.listing("TEMP"), [])

        lines, body = h.split_xp(original)
        # Nothing configured: no header dropped or added, the text left as it is.
        header = [b"LEN: %d" % (len(body) + 171) if l.startswith(b"LEN") else
                  b"MID: <new>" if l.startswith(b"MID") else l for l in lines]
        expected = h.expected_message(header, body, b"iso-8859-1", b"8bit")
        self.assertEqual(delivered, h.with_new_mid(expected, delivered, b"heimnetz.example"))
        self.assertEqual(len(list(h.parse_message(delivered).iter_parts())), 1)


class ConsoleRefusalTest(unittest.TestCase):
    CASES = [
        ("binary message", "TYP: BIN\r\n", [
            "Sie haben versucht, Daten an eine Binaernachricht anzuhaengen.",
            "Die Bearbeitung von Binaernachrichten mit KORVAXI ist nicht moeglich!",
            "Die Ausgangsnachricht wird in XP geloescht - legen Sie diese neu an!",
            "Weiter mit beliebiger Taste...",
        ]),
        ("no message", None, [
            "Fehler beim Einlesen der Nachricht.",
            "Programm beendet. Bitte Nachricht in XP überprüfen!",
            "Weiter mit beliebiger Taste...",
        ]),
    ]

    def test_refusals_wait_for_a_key_and_deliver_nothing(self):
        for label, extra_line, lines in self.CASES:
            with self.subTest(label), h.XpDir() as xp:
                if extra_line is None:
                    xp.remove("TEMP/KVXMMSG.TMP")
                else:
                    message = xp.read("TEMP/KVXMMSG.TMP")
                    at = message.index(b"X-XP-BOX:")
                    xp.write("TEMP/KVXMMSG.TMP",
                             message[:at] + extra_line.encode() + message[at:])
                with h.Session(xp) as s:
                    screen = s.wait_for_text(lines[-1])
                    text = "\n".join(l.rstrip() for l in screen)
                    self.assertIn("\n".join(lines), text)
                    self.assertFalse(s.ended(), "the program waits for a key")

                    s.send_keys("x")
                    result = s.wait_for_exit()
                    self.assertEqual(result.exit_code, 0, result.stderr)
                    self.assertEqual(xp.listing("AUTOEXEC"), [".keep"], "nothing delivered")
                    if extra_line is not None:
                        self.assertTrue(xp.file("TEMP/KVXMMSG.TMP").exists(),
                                        "XP's message is kept")
                    self.assertEqual(s.display("#{alternate_on}"), "0")


if __name__ == "__main__":
    h.main()
