"""A user who leaves the selector at once: the message goes out with its text part alone."""

import unittest

import tmux_harness as h


class LeaveAtOnceTest(unittest.TestCase):
    def test_text_part_alone_with_correct_length(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            original = xp.read("TEMP/KVXMMSG.TMP")
            screen = s.wait_for_text(" Directory X:\\FILES\\ ")
            self.assertIn(" Size          Attr Name", screen[1])
            self.assertIn("Alt+[Letter] = Change drive", screen[23])
            self.assertIn("<Esc> = Exit", screen[23])
            self.assertIn("[Bilder]", s.screen_text())
            self.assertIn("...A Bericht über.txt", s.screen_text())

            s.send_keys("Escape")
            result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            delivered = xp.delivered().read_bytes()
            self.assertEqual(xp.delivered().name, "HEIMNETZ.IPS")
            self.assertEqual(xp.listing("TEMP"), [], "work files and XP's message are gone")
            self.assertTrue(result.screen[0].startswith(h.BANNER), result.screen)

        _, body = h.split_xp(original)
        header = h.sample_header(len(body) + 171)
        latin1 = body.decode("cp437").encode("latin-1")
        expected = h.expected_message(header, latin1, b"iso-8859-1", b"8bit")
        self.assertEqual(delivered, h.with_new_mid(expected, delivered, b"heimnetz.example"))
        h.check_length(delivered)

        message = h.parse_message(delivered)
        parts = list(message.iter_parts())
        self.assertEqual(len(parts), 1)
        self.assertIn("Schöne Grüße", parts[0].get_content())


if __name__ == "__main__":
    h.main()
