#!/usr/bin/env python3
"""Unpacks a message that KORVAXI delivered (<box>.IPS) into a directory, every part with
its exact bytes: the text part as message.txt, with its CR LF line ends (only the last one
belongs to the boundary after it, as MIME has it), and each attachment under the name the
message announces (decoded, as UTF-8; a directory part and control characters taken out).
Unlike munpack, nothing is converted, so `cmp` with the original files holds.

    scripts/unpack.py AUTOEXEC/HEIMNETZ.IPS [DIR]

Without DIR a fresh temporary directory is made. Prints the directory and its files.
The message is read in blocks and each part written as it comes, so that memory stays
small for a message of any size. Standard library only.
"""

import binascii
import email.header
import email.message
import email.parser
import email.policy
import pathlib
import re
import sys
import tempfile

BLOCK = 1 << 20
HEADER_LINE = re.compile(rb"(From |[\041-\071\073-\176]*:|[\t ])")
LINE_END = re.compile(rb"\r\n|\r|\n")
BASE64_ALPHABET = bytes(range(ord("A"), ord("Z") + 1)) + bytes(range(ord("a"), ord("z") + 1)) + \
    b"0123456789+/"


class Stream:
    """A file read in blocks, as lines split the way the mail parser splits them (at CR LF,
    CR or LF), or as runs of bytes up to a boundary line; never more than a few blocks held."""

    def __init__(self, head: bytes, file):
        self.buf, self.pos, self.file, self.eof = head, 0, file, False

    def more(self) -> bool:
        """Reads the next block behind what is left; False at the end of the file."""
        if self.eof:
            return False
        block = self.file.read(BLOCK)
        if not block:
            self.eof = True
            return False
        self.buf = self.buf[self.pos:] + block
        self.pos = 0
        return True

    def line_end(self, start: int):
        """Where the line from `start` ends (just past its line end), reading more as needed;
        None at the end of the file without one."""
        while True:
            match = LINE_END.search(self.buf, start)
            # A CR at the end of what is read may be the start of CR LF.
            if match and not (match.end() == len(self.buf) and self.buf[-1:] == b"\r" and
                              not self.eof):
                return match.end()
            start -= self.pos
            if not self.more():
                return None
            start += self.pos

    def readline(self) -> bytes:
        """The next line with its line end; b"" at the end of the file."""
        end = self.line_end(self.pos)
        if end is None:
            end = len(self.buf)
        line, self.pos = self.buf[self.pos:end], end
        return line

    def peekline(self) -> bytes:
        line, pos = self.readline(), self.pos
        self.pos = pos - len(line)
        return line

    def copy_to_boundary(self, boundary, sink) -> None:
        """Hands `sink` every byte from here (a line start) up to the next line that is a
        `boundary` line, or to the end of the file; stops at the start of that line."""
        separator = boundary.separator
        before = b"\n"  # the byte before self.pos: here a line starts
        start = self.pos
        while True:
            found = self.buf.find(separator, start)
            while found >= 0:
                previous = self.buf[found - 1:found] if found > self.pos else before
                if previous in (b"\r", b"\n"):
                    at = found - self.pos
                    line_end = self.line_end(found)
                    found = self.pos + at
                    end = len(self.buf) if line_end is None else line_end
                    if boundary.line.fullmatch(self.buf, found, end):
                        sink(self.buf[self.pos:found])
                        self.pos = found
                        return
                found = self.buf.find(separator, found + 1)
            # What may be the start of a boundary line waits for the next block.
            keep = max(self.pos, len(self.buf) - len(separator))
            if keep > self.pos:
                sink(self.buf[self.pos:keep])
                before = self.buf[keep - 1:keep]
            self.pos = keep
            if not self.more():
                sink(self.buf[self.pos:])
                self.pos = len(self.buf)
                return
            start = self.pos


def read_head(file) -> bytes:
    """The message up to its first empty line, with XP's "U-" prefix taken off the header's
    Internet fields, and the empty line; what comes after stays in the file."""
    head = b""
    while b"\r\n\r\n" not in head:
        block = file.read(BLOCK)
        if not block:
            sys.exit("unpack.py: no empty line after the header; is this a delivered message?")
        head += block
    head, sep, rest = head.partition(b"\r\n\r\n")
    lines = [line[2:] if line.startswith(b"U-") else line for line in head.split(b"\r\n")]
    return b"\r\n".join(lines) + sep + rest


class Boundary:
    """The boundary lines of a multipart body as the mail parser finds them: the separator,
    perhaps "--" after it (the closing one), blanks and the line end."""

    def __init__(self, boundary: str):
        self.separator = ("--" + boundary).encode("ascii", "surrogateescape")
        self.line = re.compile(re.escape(self.separator) + rb"(--)?[ \t]*(\r\n|\r|\n)?")

    def match(self, line: bytes):
        return self.line.fullmatch(line)


def read_headers(stream: Stream, boundary=None) -> email.message.Message:
    """The header lines from here as the mail parser takes them: up to an empty line (which
    goes) or a line that is no header line (which stays), or a boundary line."""
    lines = []
    while True:
        line = stream.peekline()
        if not line or (boundary is not None and boundary.match(line)):
            break
        if not HEADER_LINE.match(line):
            if LINE_END.match(line):
                stream.readline()
            break
        lines.append(stream.readline())
    return email.parser.BytesHeaderParser(policy=email.policy.compat32).parsebytes(b"".join(lines))


class TrailingLineEnd:
    """Passes bytes on but the line end (CR LF, CR or LF) at the very end, which belongs to the
    boundary line after them."""

    def __init__(self, sink):
        self.sink, self.held = sink, b""

    def __call__(self, data: bytes) -> None:
        data = self.held + data
        # A CR held alone may yet be followed by its LF.
        keep = 2 if data.endswith(b"\r\n") else 1 if data[-1:] in (b"\r", b"\n") else 0
        if len(data) > keep:
            self.sink(data[:len(data) - keep])
        self.held = data[len(data) - keep:]

    def finish(self) -> None:
        held = self.held
        if held not in (b"\r\n", b"\r", b"\n"):
            self.sink(held)


class Base64Decoder:
    """Decodes base64 text as it comes, as the mail parser's decoder would decode all of it at
    once: line ends taken out first; plain base64 in whole groups of four decoded at once, and
    from the first character that is anything else (padding, say) the rest kept to be decoded
    in the parser's own way at the end."""

    def __init__(self, out):
        self.out, self.carry, self.tail, self.plain_bytes = out, b"", None, 0

    def __call__(self, data: bytes) -> None:
        data = data.translate(None, b"\r\n")
        if self.tail is not None:
            self.tail.append(data)
            return
        data = self.carry + data
        odd = data.translate(None, BASE64_ALPHABET)
        cut = len(data) if not odd else data.index(odd[:1])
        whole = cut - cut % 4
        if whole:
            decoded = binascii.a2b_base64(data[:whole])
            self.out.write(decoded)
            self.plain_bytes += len(decoded)
        if odd:
            self.tail = [data[whole:]]
            self.carry = b""
        else:
            self.carry = data[whole:]

    def finish(self, path: pathlib.Path) -> None:
        encoded = self.carry if self.tail is None else b"".join(self.tail)
        value = decode_b(encoded)
        if value is None:
            # Not decodable: the parser gives the text itself, the part before included, which
            # the decoded whole groups give back exactly.
            self.out.flush()
            plain = path.read_bytes()[:self.plain_bytes]
            self.out.seek(0)
            self.out.truncate()
            self.out.write(binascii.b2a_base64(plain, newline=False) + encoded)
        else:
            self.out.write(value)


def decode_b(encoded: bytes):
    """The mail parser's base64 decoding of a text that starts a group of four: strict with
    the padding made up, else leaving out what is not base64; None where it gives up."""
    pad_err = len(encoded) % 4
    missing_padding = b"==="[:4 - pad_err] if pad_err else b""
    for text, strict in ((encoded + missing_padding, True), (encoded, False),
                         (encoded + b"==", False)):
        try:
            return binascii.a2b_base64(text, strict_mode=strict)
        except binascii.Error:
            continue
    return None


class QuotedPrintableDecoder:
    """Decodes quoted-printable text a line at a time, which is how its codes are bounded."""

    def __init__(self, out):
        self.out, self.held = out, b""

    def __call__(self, data: bytes) -> None:
        data = self.held + data
        cut = data.rfind(b"\n") + 1
        if cut:
            self.out.write(binascii.a2b_qp(data[:cut]))
        self.held = data[cut:]

    def finish(self, path: pathlib.Path) -> None:
        self.out.write(binascii.a2b_qp(self.held))


class RawCopy:
    def __init__(self, out):
        self.out = out

    def __call__(self, data: bytes) -> None:
        self.out.write(data)

    def finish(self, path: pathlib.Path) -> None:
        pass


class HeldWhole:
    """A transfer encoding the mail parser decodes as a whole (uuencode): kept until the end."""

    def __init__(self, out):
        self.out, self.parts = out, []

    def __call__(self, data: bytes) -> None:
        self.parts.append(data)

    def finish(self, path: pathlib.Path) -> None:
        message = email.message.Message(policy=email.policy.compat32)
        message["Content-Transfer-Encoding"] = "x-uuencode"
        message.set_payload(b"".join(self.parts).decode("ascii", "surrogateescape"))
        self.out.write(message.get_payload(decode=True) or b"")


def decoder_for(part, out):
    """What writes the part's content into `out`, decoded as the mail parser decodes it; None
    for a message part, which the parser takes as a message of its own and gives as nothing."""
    if part.get_content_maintype() == "message":
        return None
    cte = str(part.get("content-transfer-encoding", "")).lower()
    if cte == "base64":
        return Base64Decoder(out)
    if cte == "quoted-printable":
        return QuotedPrintableDecoder(out)
    if cte in ("x-uuencode", "uuencode", "uue", "x-uue"):
        return HeldWhole(out)
    return RawCopy(out)


class Preamble:
    """The content of a multipart part with a boundary of its own, as the mail parser gives it:
    nothing once a boundary line of its own starts a part; else (none, or the closing one
    first) the lines before, whole, which `decoder` then decodes. Those lines go into
    `spool` as they come, so that no more than a line that may be a boundary line is held."""

    def __init__(self, boundary: str, spool):
        self.boundary, self.spool = Boundary(boundary), spool
        self.held, self.state = b"", "preamble"  # "preamble", "closed" or "parts"

    def could_be_boundary(self, partial: bytes) -> bool:
        separator = self.boundary.separator
        if len(partial) <= len(separator):
            return separator.startswith(partial)
        return partial.startswith(separator) and \
            re.fullmatch(rb"-|(--)?[ \t]*", partial[len(separator):]) is not None

    def __call__(self, data: bytes) -> None:
        if self.state != "preamble":
            return
        data, start = self.held + data, 0
        for match in LINE_END.finditer(data):
            line = data[start:match.end()]
            start = match.end()
            found = self.boundary.match(line)
            if found:
                self.state = "closed" if found.group(1) else "parts"
                return
            self.spool.write(line)
        partial = data[start:]
        if self.could_be_boundary(partial):
            self.held = partial
        else:
            self.spool.write(partial)
            self.held = b""

    def finish(self, decoder, path: pathlib.Path) -> None:
        if self.state == "parts":
            return
        if self.state == "preamble":
            self.spool.write(self.held)
        self.spool.seek(0)
        while block := self.spool.read(BLOCK):
            decoder(block)
        decoder.finish(path)


def raw_header(part, name: str) -> bytes:
    """A header field of `part` as its bytes; the parser keeps 8-bit bytes only this way."""
    value = part.get(name)
    if value is None:
        return b""
    return b"".join(chunk if isinstance(chunk, bytes) else chunk.encode("ascii", "replace")
                    for chunk, _ in email.header.decode_header(value))


def safe_name(name: str) -> str:
    """`name` as a file name of this directory: no directory part, no control character,
    at most 255 bytes of UTF-8 (the extension kept), never empty, "." or ".."."""
    name = name.replace("\\", "/").rsplit("/", 1)[-1]
    name = "".join("_" if ord(ch) < 0x20 or ord(ch) == 0x7F else ch for ch in name)
    stem, dot, extension = name.rpartition(".")
    if not dot or len(extension.encode()) > 32:
        stem, dot, extension = name, "", ""
    while len((stem + dot + extension).encode()) > 255:
        stem = stem[:-1]
    name = stem + dot + extension
    return "" if name in (".", "..") else name


def file_name(part, number: int) -> str:
    """The part's file name as the reader decodes it (RFC 2231 and RFC 2047 forms), made
    safe; a name of raw 8-bit bytes, as messages of earlier versions carry, is code page 437."""
    raw = re.search(rb'filename="([^"]*)"', raw_header(part, "Content-Disposition"))
    if raw is not None and any(byte >= 0x80 for byte in raw.group(1)):
        name = raw.group(1).decode("cp437")
    else:
        name = part.get_filename() or ""
    name = safe_name(name)
    if not name:
        return "message.txt" if number == 0 else f"part{number}"
    return name


USAGE = "usage: scripts/unpack.py FILE.IPS [DIR]"


def unpack(stream: Stream, top, into_name) -> list:
    """Writes every part of the multipart message whose header is `top` and whose body
    `stream` holds into the directory that `into_name()` gives on the first part; the report's
    lines, or None when the message has no part."""
    boundary = Boundary(top.get_boundary())
    # The preamble, up to the first boundary line that is no closing one.
    while True:
        line = stream.readline()
        if not line:
            return None
        found = boundary.match(line)
        if found:
            if found.group(1):
                return None
            break
    report, into, number = [], None, 0
    while True:
        # Boundary lines in a row start one part.
        while boundary.match(stream.peekline() or b"-"):
            stream.readline()
        part = read_headers(stream, boundary)
        if top.get_content_type() == "multipart/digest":
            part.set_default_type("message/rfc822")
        into = into or into_name()
        target = into / file_name(part, number)
        while target.exists():  # two attachments of the same name: keep both
            target = target.with_name("_" + target.name)
        with open(target, "wb") as out:
            decoder = decoder_for(part, out)
            if decoder is None:
                stream.copy_to_boundary(boundary, lambda data: None)
            elif part.get_content_maintype() == "multipart" and part.get_boundary() is not None:
                with tempfile.TemporaryFile() as spool:
                    preamble = Preamble(part.get_boundary(), spool)
                    stream.copy_to_boundary(boundary, preamble)
                    preamble.finish(decoder, target)
            elif part.get_content_maintype() == "multipart":
                # One without a boundary: the parser keeps its text whole, line end and all.
                stream.copy_to_boundary(boundary, decoder)
                decoder.finish(target)
            else:
                content = TrailingLineEnd(decoder)
                stream.copy_to_boundary(boundary, content)
                content.finish()
                decoder.finish(target)
            size = out.tell()
        report.append(f"  {size:>10}  {part.get_content_type():<26} {target.name}")
        number += 1
        line = stream.readline()
        if not line or boundary.match(line).group(1):
            return report


def main() -> None:
    args = sys.argv[1:]
    if args in (["-h"], ["--help"]):
        print(USAGE + "\n" + __doc__.split("\n\n")[0])
        return
    if len(args) not in (1, 2) or any(arg.startswith("-") for arg in args):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    try:
        source = open(args[0], "rb")
    except OSError as error:
        sys.exit(f"unpack.py: cannot read {args[0]}: {error.strerror}")
    made = []

    def into_name() -> pathlib.Path:
        into = pathlib.Path(args[1] if len(args) == 2 else
                            tempfile.mkdtemp(prefix="korvaxi-parts."))
        into.mkdir(parents=True, exist_ok=True)
        made.append(into)
        return into

    with source:
        try:
            stream = Stream(read_head(source), source)
            top = read_headers(stream)
            report = None
            if top.get_content_maintype() == "multipart" and top.get_boundary() is not None:
                report = unpack(stream, top, into_name)
        except OSError as error:
            if error.filename is None:
                sys.exit(f"unpack.py: cannot read {args[0]}: {error.strerror}")
            sys.exit(f"unpack.py: cannot write {error.filename}: {error.strerror}")
    if report is None:
        sys.exit("unpack.py: the message is not multipart")
    # Only once every file is written, so that a reader that stops early loses nothing.
    print("\n".join([str(made[0])] + report))


if __name__ == "__main__":
    main()
