"""The built program in a terminal delivers messages that independent MIME readers take
apart again: Python's email package and munpack give back every attachment byte for
byte, and LEN: counts the bytes after the header's empty line."""

from __future__ import annotations

import base64
import pathlib
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import tmux_harness as h  # noqa: E402

FIXTURE = h.SOURCE_DIR / "tests" / "fixtures" / "run_xp"
CRLF = b"\r\n"


def lines(*items: bytes) -> bytes:
    return b"".join(item + CRLF for item in items)


def message(body: bytes = b"Hallo,\r\nanbei die Dateien.\r\n", box: bytes | None = b"BOX1",
            mid: bytes | None = b"MID: 17@point.example", more: tuple = ()) -> bytes:
    header = [b"EMP: anna@heimnetz.example", b"ABS: bernd@point.example", b"BET: Dateien"]
    if mid is not None:
        header.append(mid)
    header.append(b"LEN: %d" % len(body))
    if box is not None:
        header.append(b"X-XP-BOX: " + box)
    header += list(more)
    return lines(*header) + CRLF + body


class RunCase(unittest.TestCase):
    def xp(self, msg: bytes) -> h.XpDir:
        xp = h.XpDir(FIXTURE)
        self.addCleanup(xp.cleanup)
        xp.write("TEMP/KVXMMSG.TMP", msg)
        return xp

    def run_choosing(self, xp: h.XpDir, names: list[str]) -> h.Result:
        """Starts the program, picks `names` one after another, leaves with Esc."""
        with h.Session(xp) as s:
            for name in names:
                s.wait_for_highlight("..")
                for _ in range(1 + sorted(["BILD.PNG", "DATEN.BIN", "NOTIZ.TXT"]).index(name)):
                    s.send_keys("Down")
                s.wait_for_highlight(name)
                s.send_keys("Enter")
            s.wait_for_highlight("..")
            s.send_keys("Escape")
            return s.wait_for_exit()

    def check_attachments(self, data: bytes, expected: dict[str, bytes]) -> None:
        """Both readers find exactly the `expected` attachments, byte for byte."""
        msg = h.parse_message(data)
        found = {part.get_filename(): part.get_payload(decode=True)
                 for part in msg.iter_attachments() if part.get_filename()}
        self.assertEqual(found, expected)
        into = pathlib.Path(tempfile.mkdtemp(prefix="munpack-"))
        self.addCleanup(shutil.rmtree, into, True)
        unpacked = h.munpack(data, into / "m")
        # munpack keeps the text of a text part as a description beside the files.
        self.assertEqual({n: b for n, b in unpacked.items() if not n.endswith(".desc")},
                         expected)


class DeliveryTest(RunCase):
    def test_three_attachments_come_back_byte_identical(self):
        xp = self.xp(message())
        result = self.run_choosing(xp, ["NOTIZ.TXT", "BILD.PNG", "DATEN.BIN"])
        self.assertEqual(result.exit_code, 0)
        delivered = xp.delivered()
        self.assertEqual(delivered.name, "BOX1.IPS")
        data = delivered.read_bytes()
        h.check_length(data)
        files = {name: xp.read("FILES/" + name) for name in ["NOTIZ.TXT", "BILD.PNG", "DATEN.BIN"]}
        self.check_attachments(data, files)
        # The attachments follow the text in the order chosen.
        order = [data.index(b'filename="%s"' % n.encode()) for n in files]
        self.assertEqual(order, sorted(order))
        text = h.parse_message(data).get_body(("plain",))
        # The line end before a boundary belongs to the boundary.
        self.assertEqual(text.get_content(), "Hallo,\r\nanbei die Dateien.")
        self.assertEqual(xp.listing("TEMP"), [".keep"])

    def test_leaving_at_once_delivers_the_text_part_alone(self):
        xp = self.xp(message())
        self.assertEqual(self.run_choosing(xp, []).exit_code, 0)
        data = xp.delivered().read_bytes()
        self.assertEqual(h.check_length(data), len(b"Hallo,\r\nanbei die Dateien.\r\n") + 171)
        self.assertEqual(list(h.parse_message(data).iter_attachments()), [])

    def test_box_from_the_pp_file_holding_the_mid_line(self):
        xp = self.xp(message(box=None, mid=b"MID: 42@point.example"))
        self.run_choosing(xp, ["DATEN.BIN"])
        delivered = xp.delivered()
        self.assertEqual(delivered.name, "BOX2.IPS")
        self.check_attachments(delivered.read_bytes(), {"DATEN.BIN": xp.read("FILES/DATEN.BIN")})

    def test_an_earlier_result_is_followed_by_the_new_message(self):
        xp = self.xp(message())
        earlier = lines(b"EMP: x@y", b"LEN: 5", b"") + b"alt\r\n"
        xp.write("AUTOEXEC/BOX1.IPS", earlier)
        self.run_choosing(xp, ["BILD.PNG"])
        data = xp.delivered().read_bytes()
        self.assertTrue(data.startswith(earlier))
        new = data[len(earlier):]
        h.check_length(new)
        self.check_attachments(new, {"BILD.PNG": xp.read("FILES/BILD.PNG")})

    def test_a_message_removed_while_the_selector_is_shown_is_still_delivered(self):
        # Read before the selector, the message lives on in the work files alone.
        xp = self.xp(message())
        with h.Session(xp) as s:
            s.wait_for_highlight("..")
            xp.remove("TEMP/KVXMMSG.TMP")
            s.send_keys("Down", "Down", "Down")
            s.wait_for_highlight("NOTIZ.TXT")
            s.send_keys("Enter")
            s.wait_for_highlight("..")
            s.send_keys("Escape")
            result = s.wait_for_exit()
        self.assertEqual(result.exit_code, 0)
        self.assertEqual(result.stderr, "")
        self.assertNotIn("bleibt erhalten", "\n".join(result.screen))
        self.check_attachments(xp.delivered().read_bytes(),
                               {"NOTIZ.TXT": xp.read("FILES/NOTIZ.TXT")})
        self.assertEqual(xp.listing("TEMP"), [".keep"])


class MultipartTest(RunCase):
    def old_message(self, closing_lines: int) -> tuple[bytes, bytes]:
        old_file = bytes(range(256)) * 3
        encoded = base64.encodebytes(old_file).replace(b"\n", CRLF)
        body = (lines(b"This is a multi-part message.", b"--alt", b"Content-Type: text/plain",
                      b"", b"Der Text.", b"--alt",
                      b'Content-Type: application/octet-stream; name="ALT.BIN"',
                      b"Content-Transfer-Encoding: base64",
                      b'Content-Disposition: attachment; filename="ALT.BIN"', b"")
                + encoded + CRLF + lines(*[b"--alt--"] * closing_lines))
        more = (b"U-MIME-Version: 1.0",
                b'U-Content-Type: multipart/mixed; boundary="alt"; charset=x')
        return message(body=body, more=more), old_file

    def test_the_old_parts_continue_whatever_number_of_closing_lines(self):
        for closing_lines in (0, 1, 2):
            with self.subTest(closing_lines=closing_lines):
                msg, old_file = self.old_message(closing_lines)
                xp = self.xp(msg)
                self.run_choosing(xp, ["NOTIZ.TXT"])
                data = xp.delivered().read_bytes()
                h.check_length(data)
                self.check_attachments(data, {"ALT.BIN": old_file,
                                              "NOTIZ.TXT": xp.read("FILES/NOTIZ.TXT")})
                self.assertEqual(data.count(b"--Next_Part_KORVAXI--"), 1)
                self.assertNotIn(b"--alt", data)


class CharsetTest(RunCase):
    def test_the_text_part_reads_back_in_its_declared_charset(self):
        text = b"Gr\x81\xe1e aus K\x94ln \x15 3\r\n"  # code page 437
        for conv, expected in [(b"ISO", "Grüße aus Köln § 3"), (b"YES", "Gruesse aus Koeln Para. 3"),
                               (b"NO", None)]:
            with self.subTest(conv=conv):
                xp = self.xp(message(body=text))
                ini = xp.read("KORVAXI.INI").replace(b"CONVCHAR=NO", b"CONVCHAR=" + conv)
                xp.write("KORVAXI.INI", ini)
                self.run_choosing(xp, [])
                data = xp.delivered().read_bytes()
                h.check_length(data)
                part = h.parse_message(data).get_body(("plain",))
                if expected is None:
                    # Unconverted text goes through byte for byte.
                    self.assertEqual(part.get_payload(decode=True), text[:-2])
                else:
                    self.assertEqual(part.get_content(), expected)


class KeptMessageTest(RunCase):
    def test_without_a_box_the_message_stays_and_the_user_is_told(self):
        msg = message(box=None, mid=None)
        xp = self.xp(msg)
        with h.Session(xp) as s:
            s.wait_for_highlight("..")
            s.send_keys("Escape")
            s.wait_for_text("Weiter mit beliebiger Taste...")
            screen = s.screen_text()
            s.send_keys("Enter")
            result = s.wait_for_exit()
        self.assertEqual(result.exit_code, 0)
        self.assertIn("Keine Box zur Nachricht gefunden.", screen)
        self.assertIn("Die Nachricht bleibt erhalten: X:\\TEMP\\KVXMMSG.TMP", screen)
        self.assertEqual(xp.read("TEMP/KVXMMSG.TMP"), msg)
        self.assertEqual(xp.listing("AUTOEXEC"), [".keep"])

    def test_a_message_without_header_end_is_kept_before_any_selector(self):
        msg = lines(b"EMP: a@b", b"X-XP-BOX: BOX1")
        xp = self.xp(msg)
        with h.Session(xp) as s:
            s.wait_for_text("Weiter mit beliebiger Taste...")
            screen = s.screen_text()
            s.send_keys("Enter")
            result = s.wait_for_exit()
        self.assertEqual(result.exit_code, 0)
        self.assertIn("Nachrichtenkopf unvollständig.", screen)
        self.assertEqual(xp.read("TEMP/KVXMMSG.TMP"), msg)


if __name__ == "__main__":
    unittest.main()
