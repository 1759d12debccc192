#!/usr/bin/env python3
"""Unpacks a message that KORVAXI delivered (<box>.IPS) into a directory, every part with
its exact bytes: the text part as message.txt, with its CR LF line ends (only the last one
belongs to the boundary after it, as MIME has it), and each attachment under the name the
message announces (decoded, as UTF-8; a directory part and control characters taken out).
Unlike munpack, nothing is converted, so `cmp` with the original files holds.

    scripts/unpack.py AUTOEXEC/HEIMNETZ.IPS [DIR]

Without DIR a fresh temporary directory is made. Prints the directory and its files.
Standard library only.
"""

import email
import email.header
import email.policy
import os
import pathlib
import re
import sys
import tempfile


def rfc822(data: bytes) -> bytes:
    """The message with XP's "U-" prefix taken off the header's Internet fields."""
    head, sep, body = data.partition(b"\r\n\r\n")
    if not sep:
        sys.exit("unpack.py: no empty line after the header; is this a delivered message?")
    lines = [line[2:] if line.startswith(b"U-") else line for line in head.split(b"\r\n")]
    return b"\r\n".join(lines) + sep + body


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


def main() -> None:
    args = sys.argv[1:]
    if args in (["-h"], ["--help"]):
        print(USAGE + "\n" + __doc__.split("\n\n")[0])
        return
    if len(args) not in (1, 2) or any(arg.startswith("-") for arg in args):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    try:
        data = pathlib.Path(args[0]).read_bytes()
    except OSError as error:
        sys.exit(f"unpack.py: cannot read {args[0]}: {error.strerror}")
    message = email.message_from_bytes(rfc822(data), policy=email.policy.compat32)
    if not message.is_multipart():
        sys.exit("unpack.py: the message is not multipart")
    try:
        into = pathlib.Path(args[1] if len(args) == 2 else
                            tempfile.mkdtemp(prefix="korvaxi-parts."))
        into.mkdir(parents=True, exist_ok=True)
        report = [str(into)]
        for number, part in enumerate(message.get_payload()):
            data = part.get_payload(decode=True) or b""
            target = into / file_name(part, number)
            while target.exists():  # two attachments of the same name: keep both
                target = target.with_name("_" + target.name)
            target.write_bytes(data)
            report.append(f"  {len(data):>10}  {part.get_content_type():<26} {target.name}")
    except OSError as error:
        sys.exit(f"unpack.py: cannot write {error.filename}: {error.strerror}")
    # Only once every file is written, so that a reader that stops early loses nothing.
    print("\n".join(report))


if __name__ == "__main__":
    main()
