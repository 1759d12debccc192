"""The two arguments of the host build, the program directory when started through PATH,
and a run without a terminal (as from a script)."""

import os
import subprocess
import unittest

import tmux_harness as h


def snapshot(xp: h.XpDir) -> dict:
    """Every file below the XP directory with its bytes, for before-and-after checks."""
    return {name: (xp.file(name).read_bytes() if xp.file(name).is_file() else None)
            for name in xp.listing()}


def run(xp: h.XpDir, *args: str, program: str = "./korvaxi",
        path: str | None = None) -> subprocess.CompletedProcess:
    """The program in XP's directory with no terminal; `path` goes in front of PATH."""
    env = dict(os.environ, LANG="C.UTF-8", KORVAXI_DRIVES=f"C=/;X={xp.path}")
    if path is not None:
        env["PATH"] = path + os.pathsep + env.get("PATH", "")
    return subprocess.run([program, *args], cwd=xp.path, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=h.TIMEOUT)


class OptionsTest(unittest.TestCase):
    def test_help_and_version_print_and_touch_nothing(self):
        for option, expected in [("--version", b"KORVAXI v1.28"), ("--help", b"--version")]:
            with self.subTest(option), h.XpDir() as xp:
                before = snapshot(xp)
                done = run(xp, option)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn(expected, done.stdout)
                self.assertEqual(snapshot(xp), before, "no file touched")

    def test_without_terminal_delivers_text_alone(self):
        with h.XpDir() as xp:
            done = run(xp, "an", "ignored", "argument")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertTrue(done.stdout.startswith(b"KORVAXI v1.28"), done.stdout)
            self.assertNotEqual(done.stderr, b"", "says why nothing could be chosen")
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
