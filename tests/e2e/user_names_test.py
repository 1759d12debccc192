"""A German user's file names: every attachment arrives under the name the sender's system
gives it, read back by Python's email package with both policies, and its bytes by munpack;
scripts/unpack.py writes each one under that name."""

import email
import email.policy
import pathlib
import tempfile
import unittest

import tmux_harness as h

# The host's own name of each file and the name a reader must read. Two Latin-1 names
# (bytes that are no UTF-8) show alike in the list and are told alike, but each part
# carries its own file.
NAMES = [
    ("Bericht über.txt".encode(), "Bericht über.txt"),
    ("Übersicht März.pdf".encode(), "Übersicht März.pdf"),
    ("Größe.xlsx".encode(), "Größe.xlsx"),
    ("日本語のとても長いファイル名は幾つもの単語になります.txt".encode(),
     "日本語のとても長いファイル名は幾つもの単語になります.txt"),
    ("😀 smile.png".encode(), "😀 smile.png"),
    ('Sie sagte "hallo".txt'.encode(), 'Sie sagte "hallo".txt'),
    (b"Gr\xf6\xdfe.txt", "Gr\ufffd\ufffde.txt"),
    (b"Gr\xfc\xdfe.txt", "Gr\ufffd\ufffde.txt"),
    (b"plain name.txt", "plain name.txt"),
    # Looks like an encoded word, so it goes out encoded itself; controls and controls of
    # the bidirectional order become "_" (else "invoice\u202efdp.exe" reads as a PDF).
    ("=?UTF-8?B?SGFsbG8=?=.txt".encode(), "=?UTF-8?B?SGFsbG8=?=.txt"),
    (b"tab\tlf\nesc\x1b[7m.txt", "tab_lf_esc_[7m.txt"),
    ("invoice\u202efdp.exe".encode(), "invoice_fdp.exe"),
]


def contents(index: int) -> bytes:
    """Bytes of their own for each file, also in length, so that every list row differs;
    no CR or LF, which munpack turns into the host's line ends in a text part."""
    return bytes(b for b in range(256) if b not in b"\r\n")[index::7] * (index + 1)


class UserNamesTest(unittest.TestCase):
    def deliver(self) -> bytes:
        """Puts the files into X:\\NAMEN, the selector's start, and attaches each listed entry
        in turn as a user would: Down to it, Enter."""
        with h.XpDir() as xp:
            ini = xp.read("KORVAXI.INI").replace(b"SOURCEDIR=X:\\FILES", b"SOURCEDIR=X:\\NAMEN")
            xp.write("KORVAXI.INI", ini)
            for index, (host_name, _) in enumerate(NAMES):
                (xp.path / "NAMEN").mkdir(exist_ok=True)
                (xp.path / "NAMEN" / host_name.decode("utf-8", "surrogateescape")).write_bytes(
                    contents(index))
            with h.Session(xp) as s:
                screen = s.wait_for_text(" Directory X:\\NAMEN\\ ")
                rows = [line[1:79].rstrip() for line in screen[3:3 + len(NAMES)]]
                for number, row in enumerate(rows, start=1):
                    s.wait_for_highlight("[..]")
                    s.send_keys(*["Down"] * number)
                    s.wait_for_highlight(row.strip())
                    s.send_keys("Enter")
                s.wait_for_highlight("[..]")
                s.send_keys("Escape")
                result = s.wait_for_exit()
                self.assertEqual(result.exit_code, 0, result.stderr)
            return xp.delivered().read_bytes()

    def test_every_name_reaches_the_reader_as_the_host_has_it(self):
        delivered = self.deliver()
        h.check_length(delivered)
        expected = sorted((told, contents(i)) for i, (_, told) in enumerate(NAMES))
        for policy in (email.policy.default, email.policy.compat32):
            with self.subTest(policy=policy):
                message = email.message_from_bytes(h.as_rfc822(delivered), policy=policy)
                parts = message.get_payload()[1:]
                got = sorted((p.get_filename(), p.get_payload(decode=True)) for p in parts)
                self.assertEqual(got, expected)
        h.parse_message(delivered)  # and without a defect

        with tempfile.TemporaryDirectory() as tmp:
            unpacked = h.munpack(delivered, pathlib.Path(tmp), keep_both=True)
        self.assertEqual(sorted(data for name, data in unpacked.items()
                                if not name.endswith(".desc")),
                         sorted(data for _, data in expected))

        # unpack.py: each part under its told name; the second of two alike gets a "_".
        with tempfile.TemporaryDirectory() as tmp:
            done, out = h.run_unpack_script(delivered, pathlib.Path(tmp))
            self.assertEqual(done.returncode, 0, done.stderr)
            written = sorted((p.name.lstrip("_") if p.name.startswith("_Gr") else p.name,
                              p.read_bytes()) for p in out.iterdir() if p.name != "message.txt")
        self.assertEqual(written, expected)


class UserTypesTest(unittest.TestCase):
    def test_types_come_from_the_ini_then_the_systems_table(self):
        """The files of a desktop user, typed by KORVAXI.INI's MIME: lines first, then by the
        system's table for their whole extension; a UTF-8 text says so."""
        files = {  # name: (bytes, content type, charset)
            "bericht.docx": (b"PK\x03\x04docx", "application/vnd.openxmlformats-officedocument"
                             ".wordprocessingml.document", None),
            "foto.JPEG": (b"\xff\xd8\xff\xe0", "image/jpeg", None),
            "seite.html": ("<p>Grüße</p>".encode(), "text/html", "utf-8"),
            "notiz.txt": (b"plain ASCII", "text/plain", None),
            "latin1.txt": (b"Gr\xfc\xdfe", "text/plain", None),
            "gruss.txt": ("Grüße".encode(), "text/plain", "utf-8"),
            "daten.xyz": (b"\x00\x01", "application/octet-stream", None),
        }
        with h.XpDir() as xp:
            ini = xp.read("KORVAXI.INI").replace(b"SOURCEDIR=X:\\FILES", b"SOURCEDIR=X:\\TYPEN")
            xp.write("KORVAXI.INI", ini + b"MIME:TXT=text/plain\r\nMIME:JPG=image/x-ini\r\n")
            (xp.path / "TYPEN").mkdir()
            for name, (data, _, _) in files.items():
                (xp.path / "TYPEN" / name).write_bytes(data)
            table = xp.path / "types"
            table.write_text("# the test's own table\n"
                             "application/vnd.openxmlformats-officedocument.wordprocessingml"
                             ".document docx\nimage/jpeg jpeg jpg\ntext/html html htm\n"
                             "text/x-never txt\n")
            with h.Session(xp, env={"KORVAXI_MIME_TYPES": f"/nowhere:{table}"}) as s:
                s.wait_for_text(" Directory X:\\TYPEN\\ ")
                for number in range(1, len(files) + 1):
                    s.wait_for_highlight("[..]")
                    s.send_keys(*["Down"] * number, "Enter")
                s.wait_for_highlight("[..]")
                s.send_keys("Escape")
                result = s.wait_for_exit()
                self.assertEqual(result.exit_code, 0, result.stderr)
            delivered = xp.delivered().read_bytes()
        h.check_length(delivered)
        for policy in (email.policy.default, email.policy.compat32):
            with self.subTest(policy=policy):
                message = email.message_from_bytes(h.as_rfc822(delivered), policy=policy)
                got = {p.get_filename(): (p.get_payload(decode=True), p.get_content_type(),
                                          p.get_param("charset"))
                       for p in message.get_payload()[1:]}
                self.assertEqual(got, files)


class UnpackNamesTest(unittest.TestCase):
    def test_names_are_made_safe_as_file_names(self):
        # Each part a name that would leave the directory, hold a control character, be far
        # too long or be nothing at all.
        names = [("../../etc/passwd", "passwd"), ("a\\b\x01c.txt", "b_c.txt"),
                 ("ü" * 200 + ".pdf", "ü" * 125 + ".pdf"), ("..", "part5"),
                 ("x/", "part6")]
        parts = [h.expected_part("part1.txt".encode(), b"text/plain", b"1")]
        parts += [h.expected_part(name, b"application/octet-stream", str(i).encode())
                  for i, (name, _) in enumerate(names, start=2)]
        body = b"Text\r\n"
        message = h.expected_message(h.sample_header(0), body, b"iso-8859-1", b"8bit", parts)
        with tempfile.TemporaryDirectory() as tmp:
            done, out = h.run_unpack_script(message, pathlib.Path(tmp))
            self.assertEqual(done.returncode, 0, done.stderr)
            written = {p.name: p.read_bytes() for p in out.iterdir()}
        self.assertEqual(written, {"message.txt": b"Text", "part1.txt": b"1",
                                   **{safe: str(i).encode()
                                      for i, (_, safe) in enumerate(names, start=2)}})


if __name__ == "__main__":
    unittest.main(verbosity=2)
