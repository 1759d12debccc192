"""scripts/unpack.py reads a message in blocks: every part comes out as Python's email
package gives it from the whole message, wherever the blocks happen to split the lines,
the boundaries and the base64 groups."""

import email
import email.policy
import importlib.util
import io
import pathlib
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "unpack.py"
HEAD = (b"EMP: ann@example.org\r\nU-MIME-Version: 1.0\r\n"
        b'U-Content-Type: multipart/mixed; boundary="NP"\r\n\r\n')

# Bodies after HEAD: the line ends of each kind, text that starts like a boundary, base64
# broken off by padding or by a stray character, quoted-printable, a nested multipart that
# never starts a part of its own (the parser keeps its lines), one that does (nothing),
# boundary lines in a row, no closing boundary.
BODIES = {
    "crlf": b"pre\r\n--NP\r\nContent-Type: text/plain\r\n\r\nHello\r\n\r\n--NP--\r\n",
    "lf and cr": b"--NP\nContent-Type: text/plain\n\nab\rcd\r\r--NP\r"
                 b"Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\nREVG\r\n--NP-- \r\n",
    "boundary-like text": b"--NP\r\n\r\n--NPx\r\n --NP\r\nx--NP\r\n\r\n--NP\t \r\n\r\n"
                          b"tail\r\n--NP--\r\nepilogue\r\n--NP\r\n",
    "base64 padding inside": b"--NP\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                             b"QUJDRA==RUZH\r\nSElK\r\n--NP\r\nContent-Transfer-Encoding: base64"
                             b"\r\n\r\nQU!JD\r\nRA\r\n--NP--\r\n",
    "quoted-printable": b"--NP\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                        b"Gr=FC=\r\n=DFe =3D\r\n--NP--\r\n",
    "nested multiparts": b"--NP\r\nContent-Type: multipart/mixed; boundary=in\r\n\r\n"
                         b"line\r\n--in--\r\nafter\r\n--NP\r\n"
                         b"Content-Type: multipart/mixed; boundary=in\r\n\r\n--in\r\n\r\nx\r\n"
                         b"--NP\r\nContent-Type: multipart/mixed\r\n\r\nkept\r\n--NP--\r\n",
    "boundaries in a row, none closing": b"--NP\r\n--NP\r\n\r\nA\r\n--NP\r\n\r\nB",
}


def load_script():
    found = importlib.util.spec_from_file_location("unpack_script", SCRIPT)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def parsed(data: bytes) -> list:
    """Every part's content type and decoded content as the email package gives them."""
    lines = data.split(b"\r\n\r\n", 1)
    head = b"\r\n".join(line[2:] if line.startswith(b"U-") else line
                        for line in lines[0].split(b"\r\n"))
    message = email.message_from_bytes(head + b"\r\n\r\n" + lines[1],
                                       policy=email.policy.compat32)
    return [(part.get_content_type(), part.get_payload(decode=True) or b"")
            for part in message.get_payload()]


def unpacked(module, data: bytes, tmp: pathlib.Path) -> list:
    """The parts as the script writes them: the type from its report, the file's bytes."""
    source, into = tmp / "M.IPS", tmp / "parts"
    source.write_bytes(data)
    sys.argv = ["unpack.py", str(source), str(into)]
    with redirect_stdout(io.StringIO()) as report:
        module.main()
    rows = [row.split() for row in report.getvalue().splitlines()[1:]]
    return [(kind, (into / name).read_bytes()) for _, kind, name in rows]


class UnpackScriptTest(unittest.TestCase):
    def test_parts_match_the_mail_parser_at_every_block_size(self):
        module = load_script()
        for label, body in BODIES.items():
            data = HEAD + body
            for block in (1, 2, 3, 5, 64, 1 << 20):
                with self.subTest(label, block=block), tempfile.TemporaryDirectory() as tmp:
                    module.BLOCK = block
                    self.assertEqual(unpacked(module, data, pathlib.Path(tmp)), parsed(data))


if __name__ == "__main__":
    unittest.main()
