"""The options of the host build, an ignored argument, the program directory when started
through PATH, and a run without a terminal (as from a script)."""

import pathlib
import subprocess
import unittest

import tmux_harness as h

run = h.run_without_terminal
USAGE_HINT = "the only options are -h (--help), -V (--version) and --dos-path DIR"


class OptionsTest(unittest.TestCase):
    def test_help_and_version_print_and_touch_nothing(self):
        for option, expected in [("--version", h.BANNER.encode() + b"\n"), ("-V", h.BANNER.encode() + b"\n"),
                                 ("--help", b"--version"), ("-h", b"--version"),
                                 ("an-argument", b"--version")]:
            args = [option, "--help"] if option == "an-argument" else [option]
            with self.subTest(args), h.XpDir() as xp:
                before = h.snapshot(xp)
                done = run(xp, *args)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertIn(expected, done.stdout)
                self.assertEqual(h.snapshot(xp), before, "no file touched")

    def test_help_and_version_that_cannot_be_written_fail(self):
        if not pathlib.Path("/dev/full").exists():
            raise unittest.SkipTest("no /dev/full to stand for a full disk")
        for option in ("--help", "-V"):
            with self.subTest(option), h.XpDir() as xp, open("/dev/full", "wb") as full:
                done = subprocess.run(["./korvaxi", option], cwd=xp.path, stdin=subprocess.DEVNULL,
                                      stdout=full, stderr=subprocess.PIPE, timeout=h.TIMEOUT)
                self.assertEqual((done.returncode, done.stderr.decode()),
                                 (1, "korvaxi: cannot write to standard output: No space left "
                                     "on device\n"))

    def test_unknown_option_is_a_usage_error_that_touches_nothing(self):
        for args in (["-x"], ["--frobnicate"], ["--help", "-q"], ["X:\\TEMP", "-"]):
            with self.subTest(args), h.XpDir() as xp:
                before = h.snapshot(xp)
                done = run(xp, *args)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, b"")
                unknown = [a for a in args if a.startswith("-") and a != "--help"][0]
                self.assertEqual(done.stderr.decode(),
                                 f"korvaxi: unknown option '{unknown}'; {USAGE_HINT}\n")
                self.assertEqual(h.snapshot(xp), before, "no file touched")

        # In a terminal as well: no selector, no work file, the message as it was.
        with h.XpDir() as xp:
            before = h.snapshot(xp)
            with h.Session(xp, args=["-h-typo"]) as s:
                result = s.wait_for_exit()
                self.assertEqual(result.exit_code, 2)
                self.assertIn(USAGE_HINT, result.stderr)
                self.assertFalse(any(" Directory " in line for line in result.screen))
            self.assertEqual(h.snapshot(xp), before, "no file touched")

    def test_dos_path_of_a_host_directory_under_the_drive_map(self):
        with h.XpDir() as xp:
            (xp.path / "Dateien über").mkdir()
            (xp.path / "link").symlink_to(xp.path / "TEMP")
            before = h.snapshot(xp)
            home = str(pathlib.Path(xp.path).parent)
            cases = [  # arguments, drive map, what is printed (or the line on standard error)
                (["--dos-path", "TEMP"], None, 0, "X:\\TEMP\n"),
                (["--dos-path=."], None, 0, "X:\\\n"),
                (["--dos-path", "link"], None, 0, "X:\\TEMP\n"),  # links resolved
                (["--dos-path", "Dateien über"], None, 0, "X:\\DATEIEN ÜBER\n"),
                (["--dos-path", "TEMP"], "C=/", 0,
                 "C:" + str(xp.path / "TEMP").upper().replace("/", "\\") + "\n"),
                (["--dos-path", home], f"X={xp.path}", 1,
                 f"korvaxi: no DOS path for {home}: no drive of KORVAXI_DRIVES holds it\n"),
                (["--dos-path", "nowhere"], None, 1,
                 "korvaxi: no DOS path for nowhere: No such file or directory\n"),
                (["--dos-path", "KORVAXI.INI"], None, 1,
                 "korvaxi: no DOS path for KORVAXI.INI: Not a directory\n"),
                (["--dos-path"], None, 2, "korvaxi: --dos-path needs the directory whose DOS "
                                          "path it shows: --dos-path DIR\n"),
            ]
            for args, drives, status, text in cases:
                with self.subTest(args=args, drives=drives):
                    done = run(xp, *args, drives=drives)
                    self.assertEqual(done.returncode, status, done.stderr)
                    self.assertEqual((done.stdout if status == 0 else done.stderr).decode(), text)
            self.assertEqual(h.snapshot(xp), before, "no file touched")

    def test_an_argument_changes_nothing(self):
        with h.XpDir() as xp, h.Session(xp, args=["X:\\TEMP\\KVXMMSG.TMP"]) as s:
            s.wait_for_text(" Directory X:\\FILES\\ ")
            s.send_keys("Escape")
            result = s.wait_for_exit()
            self.assertEqual((result.exit_code, result.stderr), (0, ""))
            delivered = xp.delivered().read_bytes()
            h.check_length(delivered)
            self.assertEqual(len(list(h.parse_message(delivered).iter_parts())), 1)

    def test_without_terminal_delivers_text_alone(self):
        with h.XpDir() as xp:
            done = run(xp, "an", "ignored", "argument")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertTrue(done.stdout.startswith(h.BANNER.encode()), done.stdout)
            self.assertEqual(done.stderr.decode(), h.NO_TERMINAL + "\n")
            delivered = xp.delivered().read_bytes()
            h.check_length(delivered)
            self.assertEqual(len(list(h.parse_message(delivered).iter_parts())), 1)
            self.assertEqual(xp.listing("TEMP"), [])

    def test_link_found_on_path_makes_its_directory_the_program_directory(self):
        with h.XpDir() as xp:
            # Started as plain "korvaxi" from XP's directory: the link there is found on
            # PATH, so KORVAXI.INI beside it applies (its CONVCHAR=ISO adds CHARSET: ISO1).
            done = run(xp, program="korvaxi", path=str(xp.path))
            self.assertEqual(done.returncode, 0, done.stderr)
            lines, _ = h.split_xp(xp.delivered().read_bytes())
            self.assertIn(b"CHARSET: ISO1", lines)
            self.assertIn(b"U-X-Attached-With: KORVAXI v1.28", lines)


if __name__ == "__main__":
    h.main()
