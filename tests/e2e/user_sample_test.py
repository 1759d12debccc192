"""The bundled sample XP directory is what its generator writes: code page 437 with CR LF
lines, a LEN: line that fits the message, nothing changed by an editor."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

import tmux_harness as h


def tree(base: pathlib.Path) -> dict:
    return {str(p.relative_to(base)): p.read_bytes() for p in sorted(base.rglob("*"))
            if p.is_file()}


class SampleTest(unittest.TestCase):
    def test_sample_matches_its_generator(self):
        with tempfile.TemporaryDirectory() as tmp:
            target = pathlib.Path(tmp) / "xp"
            subprocess.run([sys.executable, str(h.SOURCE_DIR / "examples" / "make_xp_sample.py"),
                            str(target)], check=True, timeout=h.TIMEOUT)
            self.assertEqual(tree(h.SAMPLE_XP), tree(target),
                             "run examples/make_xp_sample.py to write the sample again")

    def test_sample_message_is_sound(self):
        message = (h.SAMPLE_XP / "TEMP" / "KVXMMSG.TMP").read_bytes()
        h.check_length(message)
        self.assertNotIn(b"\n", message.replace(b"\r\n", b""), "CR LF line ends only")
        self.assertIn(b"X-XP-BOX: HEIMNETZ\r\n", message)


if __name__ == "__main__":
    h.main()
