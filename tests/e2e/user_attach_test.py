"""A user who attaches three files from two directories, by letter search and navigation."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

import tmux_harness as h

START = " Directory X:\\FILES\\ "


class AttachFilesTest(unittest.TestCase):
    def choose(self, s: h.Session, letter: str, name: str) -> None:
        """Types `letter`, waits for the highlight on `name`, and takes that file."""
        s.send_text(letter)
        s.wait_for_highlight(name)
        s.send_keys("Enter")

    def test_three_files_from_two_directories(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            original = xp.read("TEMP/KVXMMSG.TMP")
            files = {name: xp.read("FILES/" + name)
                     for name in ("telefon.csv", "Bilder/wochenende.png", "Bericht über.txt")}

            s.wait_for_text(START)
            s.wait_for_highlight("[..]")
            self.choose(s, "t", "telefon.csv")

            # Each choice starts again in the start directory, on its first entry.
            s.wait_for_highlight("[..]")
            s.send_keys("Down")
            s.wait_for_highlight("[Bilder]")
            s.send_keys("Enter")
            screen = s.wait_for_text(" Directory X:\\FILES\\Bilder\\ ")
            self.assertIn("[..]", "\n".join(screen))
            s.send_keys("End")
            s.wait_for_highlight("wochenende.png")
            s.send_text("d")  # letter search among the files
            s.wait_for_highlight("dom.png")
            self.choose(s, "w", "wochenende.png")

            s.wait_for_text(START)
            s.wait_for_highlight("[..]")
            self.choose(s, "b", "Bericht über.txt")  # the first file from B on, not [Bilder]

            s.wait_for_highlight("[..]")
            s.send_keys("Escape")
            result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            delivered = xp.delivered().read_bytes()
            self.assertEqual(xp.listing("TEMP"), [], "part files and work files are gone")

        _, body = h.split_xp(original)
        parts = [
            h.expected_part(b"telefon.csv", b"application/octet-stream", files["telefon.csv"]),
            h.expected_part(b"wochenende.png", b"image/png", files["Bilder/wochenende.png"]),
            h.expected_part("Bericht über.txt", b"text/plain",
                            files["Bericht über.txt"]),
        ]
        latin1 = body.decode("cp437").encode("latin-1")
        length = len(latin1) + sum(map(len, parts)) + 171
        expected = h.expected_message(h.sample_header(length), latin1, b"iso-8859-1", b"8bit",
                                      parts)
        self.assertEqual(delivered, h.with_new_mid(expected, delivered, b"heimnetz.example"))
        h.check_length(delivered)

        message = h.parse_message(delivered)
        got = [(p.get_content_type(), p.get_filename(), p.get_payload(decode=True))
               for p in list(message.iter_parts())[1:]]
        self.assertEqual(got, [
            ("application/octet-stream", "telefon.csv", files["telefon.csv"]),
            ("image/png", "wochenende.png", files["Bilder/wochenende.png"]),
            ("text/plain", "Bericht über.txt", files["Bericht über.txt"]),
        ])

        # The README's exact unpacking gives back every byte, the text part's CR LF too.
        with tempfile.TemporaryDirectory() as tmp:
            done, out = h.run_unpack_script(delivered, pathlib.Path(tmp))
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(done.stdout.splitlines()[0], str(out))
            written = {p.name: p.read_bytes() for p in out.iterdir()}
        # The line end before a boundary belongs to the boundary, so the text comes without
        # its last CR LF.
        self.assertEqual(written, {"message.txt": latin1.removesuffix(b"\r\n"), "telefon.csv": files["telefon.csv"],
                                   "wochenende.png": files["Bilder/wochenende.png"],
                                   "Bericht über.txt": files["Bericht über.txt"]})

        with tempfile.TemporaryDirectory() as tmp:
            unpacked = h.munpack(delivered, pathlib.Path(tmp))
        # munpack writes text parts with the host's line ends.
        contents = {data.replace(b"\r\n", b"\n") for data in unpacked.values()}
        for name, data in files.items():
            self.assertIn(data.replace(b"\r\n", b"\n"), contents,
                          f"munpack did not give back {name}; it wrote {sorted(unpacked)}")

    def test_drive_without_long_names_lists_and_attaches_short_names(self):
        with h.XpDir() as xp, h.Session(xp, drives=f"C=/;X={xp.path},8.3") as s:
            report = xp.read("FILES/Bericht über.txt")
            screen = "\n".join(s.wait_for_text(START))
            for line in ("[BILDER]", "...A BERICH~1.TXT", "...A NOTIZEN.TXT"):
                self.assertIn(line, screen)
            self.choose(s, "b", "BERICH~1.TXT")
            s.wait_for_highlight("[..]")
            s.send_keys("Escape")
            result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            delivered = xp.delivered().read_bytes()

        h.check_length(delivered)
        part = list(h.parse_message(delivered).iter_parts())[1]
        self.assertEqual((part.get_filename(), part.get_payload(decode=True)),
                         ("BERICH~1.TXT", report))


class UnpackScriptTest(unittest.TestCase):
    def test_unpack_says_what_is_wrong(self):
        script = str(h.SOURCE_DIR / "scripts" / "unpack.py")
        with tempfile.TemporaryDirectory() as tmp:
            missing = str(pathlib.Path(tmp) / "HEIMNETZ.IPS")
            text = pathlib.Path(tmp) / "notes.txt"
            text.write_bytes(b"no header here\r\n")
            usage = "usage: scripts/unpack.py FILE.IPS [DIR]\n"
            for args, code, out, err in [
                    ([missing], 1, "", f"unpack.py: cannot read {missing}: No such file or "
                                       "directory\n"),
                    ([str(text)], 1, "", "unpack.py: no empty line after the header; is this "
                                         "a delivered message?\n"),
                    (["-x", missing], 2, "", usage),
                    ([], 2, "", usage),
                    (["--help"], 0, usage, "")]:
                with self.subTest(args):
                    done = subprocess.run([sys.executable, script, *args], capture_output=True,
                                          text=True, timeout=h.TIMEOUT, cwd=tmp)
                    self.assertEqual(done.returncode, code, done.stderr)
                    self.assertTrue(done.stdout.startswith(out), done.stdout)
                    self.assertEqual(done.stderr, err)


if __name__ == "__main__":
    h.main()
