#!/usr/bin/env python3
"""Writes the sample XP directory examples/xp (or the directory given) byte for byte.

XP's files are code page 437 with CR LF line ends, so they are produced here from
Python text rather than edited by hand. Run it again after changing a text below.
"""

import pathlib
import shutil
import struct
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
XP = HERE / "xp"

INI = """\
; KORVAXI.INI - configuration of KORVAXI, read from the program's own directory:
; copy it into XP's directory, beside a link to the installed program
; (ln -s /usr/bin/korvaxi korvaxi; /usr/local/bin/korvaxi when built yourself),
; and set the directories below to XP's own.
;
; A line that begins with ";" is a comment; empty lines are skipped. Every other
; line is a statement KEY=value. Keys may be written in any case, but nothing is
; trimmed: no blank before the key, and blanks after a value belong to it.
; Directories are DOS paths. Under Linux, KORVAXI_DRIVES ties drive letters to
; host directories (without it, C: is /); this file has X: stand for XP's
; directory (KORVAXI_DRIVES='C=/;X=/home/ann/xp'). korvaxi --dos-path DIR
; prints the DOS path of the host directory DIR under the drive map.
;
; SOURCEDIR: the directory in which the file selector starts (required).
SOURCEDIR=X:\\FILES
;
; AUTOEXECDIR: XP's automatic-import directory; the finished message is put
; there as <box>.IPS (default: AUTOEXEC beside the program).
AUTOEXECDIR=X:\\AUTOEXEC
;
; XPTEMPDIR: XP's temporary directory holding the outgoing message KVXMMSG.TMP
; and the work files (default: TEMP beside the program).
XPTEMPDIR=X:\\TEMP
;
; CONVCHAR: the character set of the message text.
;   NO   keep the text as it is (code page 437)
;   ISO  convert it to ISO-8859-1
;   YES  convert it to plain 7-bit ASCII (umlauts become ae, oe, ue, ss)
CONVCHAR=ISO
;
; DELHEADER: one header line to drop from the message (the whole line, exact).
DELHEADER=U-X-Priority: 3
;
; ADDHEADER: one header line to add, unless a line already begins with it.
ADDHEADER=U-X-Attached-With: KORVAXI v1.28
;
; FILENAMES: the case of the file names announced in the message:
;   U capitals, D small letters, anything else the names as found.
FILENAMES=N
;
; MAXSIZE: the size in kilobytes above which Esc asks before the message is
; sent, so that F2 can take files back; 0 sets no limit. Without the line:
;MAXSIZE=20480
;
; MIME:<extension>=<content type>: the content type of an attachment by the
; extension of its name (at most three letters, any case; the first line for an
; extension wins). Other files get the type that the system's table
; /etc/mime.types (then ~/.mime.types) gives their extension, or else
; application/octet-stream.
MIME:TXT=text/plain
MIME:PNG=image/png
MIME:GIF=image/gif
MIME:JPG=image/jpeg
MIME:PDF=application/pdf
MIME:ZIP=application/zip
MIME:HTM=text/html
"""

COLOURS = """\
Hintergrund=007
Menue=112 015 007 112
Dialog=031 031 030 046 047 026 048 007 143
Liste=007 112 015
"""

MID = "MID: 2612211830.a4@heimnetz.example"

HEADER = f"""\
EMP: anna.schmidt@heimnetz.example
ABS: bernd.mueller@heimnetz.example (Bernd Mueller)
BET: Fotos vom Wochenende
EDA: 20261221183000W+1
{MID}
LEN: {{length}}
U-X-Priority: 3
X-XP-BOX: HEIMNETZ
"""

BODY = """\
Hallo Anna,

anbei die Fotos vom Wochenende in K\u00f6ln und meine Notizen zur Besprechung
am Donnerstag. Die \u00c4nderungen am Gro\u00dfprojekt habe ich markiert.

Sch\u00f6ne Gr\u00fc\u00dfe
Bernd
"""

PP = f"""\
EMP: anna.schmidt@heimnetz.example
BET: Termin Donnerstag
{MID}
"""

NOTES = """\
Besprechung am Donnerstag
=========================

1. Umzug des Servers in den Keller
2. Neue Telefonliste (siehe Anhang)
3. Sommerfest: Termin steht noch nicht fest
"""

REPORT = """\
Bericht \u00fcber das Gro\u00dfprojekt

Stand: Dezember. Alle Arbeiten liegen im Plan, die \u00dcbergabe ist f\u00fcr
Januar vorgesehen.
"""

PHONES = """\
Name;Telefon
Anna Schmidt;0221 111 222
Bernd M\u00fcller;0221 333 444
"""


def dos_text(text: str) -> bytes:
    """Code page 437 with CR LF line ends, as XP writes its files."""
    return text.replace("\n", "\r\n").encode("cp437")


def png(width: int, height: int) -> bytes:
    """A small valid PNG: a blue-to-yellow gradient."""
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(
            bytes((x * 255 // width, y * 255 // height, 160)) for x in range(width))

    def chunk(kind: bytes, data: bytes) -> bytes:
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def message() -> bytes:
    body = dos_text(BODY)
    return dos_text(HEADER.format(length=len(body)) + "\n") + body


def main(target: pathlib.Path = XP) -> None:
    if target.exists():
        shutil.rmtree(target)
    files = {
        "KORVAXI.INI": dos_text(INI),
        "XPOINT.COL": dos_text(COLOURS),
        "HEIMNETZ.PP": dos_text(PP),
        "TEMP/KVXMMSG.TMP": message(),
        "AUTOEXEC/.keep": b"",
        "FILES/notizen.txt": dos_text(NOTES),
        "FILES/Bericht \u00fcber.txt": dos_text(REPORT),
        "FILES/telefon.csv": dos_text(PHONES),
        "FILES/Bilder/wochenende.png": png(48, 32),
        "FILES/Bilder/dom.png": png(16, 24),
    }
    for name, data in files.items():
        path = target / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else XP)
