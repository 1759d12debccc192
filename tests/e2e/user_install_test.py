"""`cmake --install` puts the program, its manual page and the sample XP directory in place,
and the installed program runs."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

import tmux_harness as h


class InstallTest(unittest.TestCase):
    def test_install_tree(self):
        build = os.environ.get("KORVAXI_BINARY_DIR")
        if not build:
            raise unittest.SkipTest("KORVAXI_BINARY_DIR is not set")
        with tempfile.TemporaryDirectory() as tmp:
            prefix = pathlib.Path(tmp) / "usr"
            subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], check=True,
                           capture_output=True, timeout=h.TIMEOUT)
            done = subprocess.run([str(prefix / "bin" / "korvaxi"), "--version"],
                                  capture_output=True, timeout=h.TIMEOUT)
            self.assertEqual((done.returncode, done.stdout.splitlines()[:1]),
                             (0, [h.BANNER.encode()]))
            page_file = prefix / "share" / "man" / "man1" / "korvaxi.1.gz"
            self.assertTrue(page_file.is_file())
            docs = prefix / "share" / "doc" / "korvaxi"
            self.assertTrue((docs / "copyright").is_file())
            self.assertTrue((docs / "changelog.gz").is_file())
            sample = prefix / "share" / "doc" / "korvaxi" / "examples" / "xp"
            for name in ("KORVAXI.INI", "XPOINT.COL", "TEMP/KVXMMSG.TMP", "FILES/notizen.txt"):
                self.assertEqual((sample / name).read_bytes(), (h.SAMPLE_XP / name).read_bytes(),
                                 name)
            # The installed sample speaks of the installed program, not of the repository's.
            ini = (sample / "KORVAXI.INI").read_bytes()
            self.assertNotIn(b"try.sh", ini)
            self.assertIn(b"/usr/bin/korvaxi", ini)
            self.assertIn(b"--dos-path", ini)
            if shutil.which("man"):
                page = subprocess.run(["man", "-P", "cat", "-l", str(page_file)],
                                      capture_output=True, text=True, timeout=h.TIMEOUT,
                                      env=dict(os.environ, MANWIDTH="80"))
                self.assertIn("KORVAXI_DRIVES", page.stdout)
            self.try_the_example(prefix, pathlib.Path(tmp))

    def try_the_example(self, prefix: pathlib.Path, tmp: pathlib.Path):
        """The manual page's example, run twice as printed, with this installation's prefix:
        each run delivers the sample's message from a fresh copy."""
        page = pathlib.Path(os.environ["KORVAXI_BINARY_DIR"], "doc", "korvaxi.1").read_text()
        example = page.split(".SH EXAMPLES", 1)[1].split(".EX\n", 1)[1].split(".EE\n", 1)[0]
        script = example.replace("\\-", "-").replace("\\(aq", "'")
        self.assertTrue(script.startswith("prefix=/usr\n"), script)
        script = f"prefix={prefix}\n" + script.split("\n", 1)[1]
        for run in (1, 2):
            with self.subTest(run=run):
                done = subprocess.run(["sh", "-e", "-c", script], stdin=subprocess.DEVNULL,
                                      capture_output=True, text=True, timeout=h.TIMEOUT,
                                      env=dict(os.environ, TMPDIR=str(tmp)))
                self.assertEqual((done.returncode, done.stdout.splitlines()[-1:]),
                                 (0, ["HEIMNETZ.IPS"]), done.stdout + done.stderr)


if __name__ == "__main__":
    h.main()
