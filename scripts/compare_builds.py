#!/usr/bin/env python3
"""Runs two builds of korvaxi as a user would and reports where they differ.

usage: scripts/compare_builds.py [-j JOBS] OLD NEW [SCENARIO-REGEX...]

Each scenario sets up a fresh copy of examples/xp (a changed message, KORVAXI.INI,
XPOINT.COL or FILES), starts the program in tmux at 80x25 (unless the scenario sets
another size), sends the same keys to both builds and keeps, per build, under
$KORVAXI_COMPARE_DIR (default /tmp/korvaxi-compare): every screen with its colours after
each key (after it and the program have stood still for 0.7 s, so the half-second
notices are skipped), the console left at the end, the terminal modes and cursor state, the exit code,
standard error, the delivered .IPS and every file left in TEMP, AUTOEXEC and FILES (each
with its MID: line set to "MID: X", listed once the program has ended). Both builds run in the same directory one after the
other, so paths in their texts match; both binaries are copied there and padded to one
size, since the selector lists the program's own link in the XP directory.
A key "t:TEXT" is typed literally, "sh:COMMAND" runs in the XP directory between keys
(with PANEPID, the pane's shell), anything else is a tmux key name.

Prints per scenario SAME, DIFF and what differs, or ERROR and why it could not be run
(each run is tried three times); exits with 2 if a scenario could not be run. -j (or
$KORVAXI_COMPARE_JOBS) sets how many scenarios run at once, 6 unless told.
"""
import argparse
import concurrent.futures as cf
import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time

SAMPLE = pathlib.Path(__file__).resolve().parent.parent / "examples" / "xp"
ROOT = pathlib.Path(os.environ.get("KORVAXI_COMPARE_DIR", "/tmp/korvaxi-compare"))
OLD = str(ROOT / "bin" / "old")
NEW = str(ROOT / "bin" / "new")


def cp437(s):
    return s.encode("cp437")


def message(header_lines, body: bytes):
    """An XP message: the header lines with a LEN: that fits the body, then the body."""
    out = []
    for l in header_lines:
        if l.startswith(b"LEN:"):
            l = b"LEN: %d" % len(body)
        out.append(l)
    return b"".join(l + b"\r\n" for l in out) + b"\r\n" + body


HDR = [b"EMP: anna.schmidt@heimnetz.example",
       b"ABS: bernd.mueller@heimnetz.example (Bernd Mueller)",
       b"BET: Test", b"EDA: 20261221183000W+1",
       b"MID: 2612211830.a4@heimnetz.example", b"LEN: 0",
       b"U-X-Priority: 3", b"X-XP-BOX: HEIMNETZ"]
BODY = cp437("Hallo Anna,\r\n\r\nSchöne Grüße aus Köln, ½ ± ü\r\n╔══╗ ░▒▓\r\n") + b"\x15 5 \x14 \x01\x7f\r\nBernd\r\n"


def set_ini(xp, key, value):
    p = xp / "KORVAXI.INI"
    lines = p.read_bytes().split(b"\r\n")
    out, done = [], False
    for l in lines:
        if l.upper().startswith(key.upper().encode() + b"="):
            if value is not None:
                out.append(key.encode() + b"=" + value.encode("cp437"))
            done = True
        else:
            out.append(l)
    if not done and value is not None:
        out.insert(len(out) - 1, key.encode() + b"=" + value.encode("cp437"))
    p.write_bytes(b"\r\n".join(out))


def msg(xp, data):
    (xp / "TEMP" / "KVXMMSG.TMP").write_bytes(data)


# ---- scenarios: (name, setup(xp), keys) ; a key "t:xyz" is literal text
def s_nothing(xp):
    pass


def conv(v):
    return lambda xp: set_ini(xp, "CONVCHAR", v)


def iso_declared(conv_value):
    def f(xp):
        set_ini(xp, "CONVCHAR", conv_value)
        body = "Grüße aus Köln ©§\r\n".encode("latin-1") + bytes(range(0x80, 0xA0)) + b"\r\n"
        msg(xp, message(HDR[:6] + [b"CHARSET: ISO1", b"X-Charset: ISO-8859-1"] + HDR[6:], body))
    return f


def multipart(xp):
    body = (b"preamble\r\n--OLDB\r\nContent-Type: text/plain\r\n\r\nText\r\n"
            b"--OLDB\r\nContent-Type: application/octet-stream\r\n\r\nAAAA\r\n--OLDB--\r\nepilogue\r\n")
    msg(xp, message(HDR + [b"U-MIME-Version: 1.0",
                           b'U-Content-Type: multipart/mixed; boundary="OLDB"'], body))


def empty_body(xp):
    msg(xp, message(HDR, b""))


def bin_msg(xp):
    msg(xp, message(HDR[:4] + [b"TYP: BIN"] + HDR[4:], b"\x00\x01\x02binary\r\n"))


def earlier_ips(xp):
    (xp / "AUTOEXEC" / "HEIMNETZ.IPS").write_bytes(b"EMP: x@y\r\nLEN: 5\r\n\r\nold\r\n")


def no_ini(xp):
    (xp / "KORVAXI.INI").unlink()


def bad_col(xp):
    (xp / "XPOINT.COL").write_bytes(b"Hintergrund=abc\r\nMenue=1 2\r\n\x00\xff garbage\r\n")


def unmapped(xp):
    set_ini(xp, "SOURCEDIR", "Q:\\FILES")


def no_msg(xp):
    (xp / "TEMP" / "KVXMMSG.TMP").unlink()


def big_files(xp):
    (xp / "FILES" / "aaa_empty.bin").write_bytes(b"")
    (xp / "FILES" / "aab_big.bin").write_bytes(bytes((i * 7 + i // 256) & 255 for i in range(1 << 20)))


def many(xp):
    d = xp / "FILES"
    for i in range(200):
        name = "%s%03d.dat" % ("abcdefghijklmnopqrstuvwxyz"[i % 26], i)
        (d / name).write_bytes(b"x" * (i + 1))


def drive_d(xp):
    dd = xp.parent / "ddrive"
    dd.mkdir(exist_ok=True)
    (dd / "sub").mkdir(exist_ok=True)
    (dd / "drivefile.txt").write_bytes(b"on D\r\n")


def boundary_line(xp):
    msg(xp, message(HDR, b"Text\r\n--Next_Part_KORVAXI\r\nmore\r\n"))


def eof_mid(xp):
    msg(xp, message(HDR, b"Text\r\n\x1a after eof\r\n"))


def filenames(v):
    return lambda xp: set_ini(xp, "FILENAMES", v)


def addheader_present(xp):
    msg(xp, message(HDR + [b"U-X-Attached-With: KORVAXI v1.28"], BODY))


def lf_only(xp):
    msg(xp, b"EMP: a@b\nMID: 1@x\nLEN: 5\nX-XP-BOX: HEIMNETZ\n\nHi\nyo\n")


def no_box(xp):
    msg(xp, message([h for h in HDR if not h.startswith(b"X-XP-BOX")], BODY))


def readonly_file(xp):
    # Shows the read error only when the checks run without root.
    p = xp / "FILES" / "notizen.txt"
    p.chmod(0)


E = ["Escape"]
SCEN = [
    ("esc_at_once", s_nothing, E),
    ("one_file", s_nothing, ["t:n", "Enter"] + E),
    ("two_files_bilder", s_nothing, ["Down", "Enter", "End", "t:d", "Enter", "t:t", "Enter"] + E),
    ("three_umlaut", s_nothing, ["t:t", "Enter", "Down", "Enter", "t:w", "Enter", "t:b", "Enter"] + E),
    ("conv_no_1", conv("NO"), ["t:b", "Enter"] + E),
    ("conv_no_0", conv("NO"), E),
    ("conv_yes_1", conv("YES"), ["t:b", "Enter"] + E),
    ("conv_yes_0", conv("YES"), E),
    ("conv_iso_body", lambda xp: msg(xp, message(HDR, BODY)), ["t:n", "Enter"] + E),
    ("conv_yes_body", lambda xp: (set_ini(xp, "CONVCHAR", "YES"), msg(xp, message(HDR, BODY))), ["t:n", "Enter"] + E),
    ("conv_no_body", lambda xp: (set_ini(xp, "CONVCHAR", "NO"), msg(xp, message(HDR, BODY))), ["t:n", "Enter"] + E),
    ("iso_decl_iso", iso_declared("ISO"), ["t:n", "Enter"] + E),
    ("iso_decl_yes", iso_declared("YES"), ["t:n", "Enter"] + E),
    ("iso_decl_no", iso_declared("NO"), ["t:n", "Enter"] + E),
    ("multipart_1", multipart, ["t:n", "Enter"] + E),
    ("multipart_0", multipart, E),
    ("empty_body_1", empty_body, ["t:n", "Enter"] + E),
    ("empty_body_0", empty_body, E),
    ("bin_msg", bin_msg, ["t:n", "Enter"] + E),
    ("earlier_ips", earlier_ips, ["t:n", "Enter"] + E),
    ("no_ini", no_ini, ["t:n", "Enter"] + E + E),
    ("bad_col", bad_col, ["t:n", "Enter"] + E),
    ("unmapped", unmapped, ["Enter"] + E + E),
    ("no_msg", no_msg, ["t:n", "Enter"] + E + E),
    ("zero_and_big", big_files, ["Down", "Down", "Enter", "Down", "Down", "Down", "Enter"] + E),
    ("many_paging", many, ["NPage", "NPage", "PPage", "End", "Home", "t:q", "t:z", "t:b", "NPage", "Up", "Enter"] + E),
    ("many_letters", many, ["t:m", "t:m", "t:m", "t:M", "Down", "t:1", "Enter"] + E),
    ("alt_drive", drive_d, ["M-d", "Down", "Down", "Enter", "M-x", "M-q", "Enter", "t:n", "Enter"] + E),
    ("alt_drive_c", s_nothing, ["M-c", "Home", "M-x", "Escape"]),
    ("parent_dir", s_nothing, ["Enter", "Down", "Enter", "Escape"]),
    ("boundary_line", boundary_line, ["t:n", "Enter"] + E),
    ("eof_mid", eof_mid, ["t:n", "Enter"] + E),
    ("filenames_u", filenames("U"), ["t:b", "Enter"] + E),
    ("filenames_d", filenames("D"), ["t:b", "Enter"] + E),
    ("addheader_present", addheader_present, ["t:n", "Enter"] + E),
    ("lf_only", lf_only, ["t:n", "Enter"] + E),
    ("no_box", no_box, ["t:n", "Enter"] + E + E),
    ("unreadable_file", readonly_file, ["t:n", "Enter"] + E + E + E),
    ("same_file_twice", s_nothing, ["t:n", "Enter", "t:n", "Enter"] + E),
    ("keys_misc", s_nothing, ["F1", "Tab", "Left", "Right", "BSpace", "t: ", "t:?", "C-a", "Down", "Enter"] + E),
]

ALLB = bytes(range(256))
BODIES = {
    "allbytes_no1a": b"x" + ALLB.replace(b"\x1a", b"") + b"\r\n" + ALLB[::-1].replace(b"\x1a", b"") + b"\r\nend\r\n",
    "allbytes": b"x" + ALLB + b"\r\n" + ALLB[::-1] + b"\r\nend\r\n",
    "mixed_eol": b"a\rb\nc\r\nd\n\re\x84\r\x94\n\x81\r\n\x8e\x99\x9a",
    "longline": (cp437("äöü") * 30000) + b"\r\n" + b"A" * 300 + b"\r\n" + b"\x84" * 70000,
    "noeol": cp437("Grüße"),
    "eof_end": cp437("Grüße\r\n") + b"\x1a",
    "eof_end2": cp437("Grüße\r\n") + b"\x1a\x1a",
    "nul": b"a\x00b\r\n\x00\r\n\t\x0c\x1b[31m\r\n",
    "big_dense": bytes((i * 131 + 7) & 255 for i in range(1 << 19)).replace(b"\x1a", b"Z"),
    "big_text": (cp437("Schöne Grüße aus Köln, die Änderungen am Großprojekt ½ ░\r\n")) * 20000,
    "crlf_runs": (b"abc\r\n" * 100 + b"x\n" + b"\x84\r\n" * 50 + b"y\r" ) * 50,
    "boundary_lf": b"Text\n--Next_Part_KORVAXI\nmore\r\n",
    "boundary_quote": b"> --Next_Part_KORVAXI\r\n--Next_Part_KORVAXI_1\r\n--Next_Part_KORVAXI\r\n",
}
for bname, bdata in BODIES.items():
    for cv in ("NO", "ISO", "YES", ""):
        SCEN.append((f"body_{bname}_{cv or 'empty'}",
                     (lambda d, c: lambda xp: (set_ini(xp, "CONVCHAR", c), msg(xp, message(HDR, d))))(bdata, cv),
                     E))
HEADS = {
    "longhdr": HDR + [b"U-Subject: " + b"S" * 400],
    "longbox": HDR[:-1] + [b"X-XP-BOX: VERYLONGBOXNAME"],
    "shortbox": HDR[:-1] + [b"X-XP-BOX: AB"],
    "nomid": [h for h in HDR if not h.startswith(b"MID")],
    "twomid": HDR + [b"MID: second@x"],
    "midlower": HDR + [b"MIDX: foo"],
    "mime_lines": HDR + [b"U-MIME-Version: 1.0", b"u-mime-version: 1.0", b"U-Content-Type: text/plain; charset=iso-8859-1",
                         b"U-Content-Transfer-Encoding: 8bit", b"CHARSET: ISO1", b"X-XP-Boundary: foo"],
    "xcharset": HDR + [b"X-Charset: ISO-8859-1x"],
    "typ_other": HDR + [b"TYP: TXT"],
    "bin_late": HDR + [b"X-Other: 1", b"TYP: BIN"],
    "xpboundary": HDR + [b"X-XP-Boundary:   qq  "],
    "mp_noboundary": HDR + [b"U-Content-Type: multipart/mixed"],
    "mp_unquoted": HDR + [b"U-Content-Type: multipart/mixed; boundary=abc"],
}
MPBODY = b"--abc\r\nContent-Type: text/plain\r\n\r\nT \x84\r\n--abc\r\n\r\nP\r\n--abc--\r\n--abc--\r\ntail\r\n"
for hname, hl in HEADS.items():
    for cv in ("ISO", "YES", "NO"):
        SCEN.append((f"head_{hname}_{cv}",
                     (lambda h, c: lambda xp: (set_ini(xp, "CONVCHAR", c), msg(xp, message(h, MPBODY if b"multipart" in b"".join(h) else BODY))))(hl, cv),
                     ["t:n", "Enter"] + E))
def raw(data):
    return lambda xp: msg(xp, data)
SCEN += [
    ("raw_nohdr_end", raw(b"EMP: a@b\r\nMID: 1@x\r\nX-XP-BOX: HEIMNETZ\r\n"), E),
    ("raw_empty", raw(b""), E),
    ("raw_onlyblank", raw(b"\r\n"), E),
    ("raw_noeol_hdr", raw(b"EMP: a@b\r\nX-XP-BOX: HEIMNETZ"), E),
    ("raw_cr_only", raw(b"EMP: a@b\rX-XP-BOX: HEIMNETZ\r\rbody\r"), E),
    ("raw_bom_ws", raw(b" EMP: a@b\r\nX-XP-BOX: HEIMNETZ \r\n\r\nbody\r\n"), E),
]
def ini_lines(*lines):
    def f(xp):
        p = xp / "KORVAXI.INI"
        p.write_bytes(p.read_bytes() + b"".join(l + b"\r\n" for l in lines))
    return f
def ini_replace(text):
    return lambda xp: (xp / "KORVAXI.INI").write_bytes(text)
SCEN += [
    ("ini_mime_case", ini_lines(b"mime:csv=text/csv", b"MIME:Txt=text/x-other", b"MIME:LONGEXT=a/b"), ["t:t", "Enter", "t:n", "Enter"] + E),
    ("ini_empty_add", lambda xp: (set_ini(xp, "ADDHEADER", ""), set_ini(xp, "DELHEADER", "")), ["t:n", "Enter"] + E),
    ("ini_no_add", lambda xp: (set_ini(xp, "ADDHEADER", None), set_ini(xp, "DELHEADER", None)), ["t:n", "Enter"] + E),
    ("ini_conv_lower", conv("iso"), ["t:n", "Enter"] + E),
    ("ini_conv_blank", conv("ISO "), ["t:n", "Enter"] + E),
    ("ini_no_source", lambda xp: set_ini(xp, "SOURCEDIR", None), ["Enter"] + E + E),
    ("ini_empty_source", lambda xp: set_ini(xp, "SOURCEDIR", ""), ["Enter"] + E + E),
    ("ini_source_file", lambda xp: set_ini(xp, "SOURCEDIR", "X:\\FILES\\notizen.txt"), ["Enter"] + E + E),
    ("ini_source_slash", lambda xp: set_ini(xp, "SOURCEDIR", "X:\\FILES\\"), ["Enter"] + E + E),
    ("ini_source_bilder", lambda xp: set_ini(xp, "SOURCEDIR", "x:\\files\\BILDER"), ["Enter", "Enter"] + E + E),
    ("ini_no_temp", lambda xp: set_ini(xp, "XPTEMPDIR", None), ["Enter"] + E + E),
    ("ini_no_autoexec", lambda xp: set_ini(xp, "AUTOEXECDIR", None), ["t:n", "Enter"] + E + E),
    ("ini_autoexec_missing", lambda xp: set_ini(xp, "AUTOEXECDIR", "X:\\NOPE"), ["t:n", "Enter"] + E + E),
    ("ini_garbage", ini_lines(b"garbage line", b" SOURCEDIR=X:\\", b"=x", b"FILENAMES=u"), ["t:b", "Enter"] + E + E),
    ("ini_lf", lambda xp: (xp / "KORVAXI.INI").write_bytes((xp / "KORVAXI.INI").read_bytes().replace(b"\r\n", b"\n")), ["t:n", "Enter"] + E + E),
    ("no_col", lambda xp: (xp / "XPOINT.COL").unlink(), ["t:n", "Enter"] + E),
    ("col_partial", lambda xp: (xp / "XPOINT.COL").write_bytes(b"Liste=031 078 014\r\n"), ["t:n", "Down", "Enter"] + E),
    ("col_dialog", lambda xp: (xp / "XPOINT.COL").write_bytes(b"Dialog=255 000 001 002 003 004 005 006 007\r\nHintergrund=999\r\nMenue=016 017 018 019\r\n"), ["t:n", "Enter"] + E),
]
def names(xp):
    d = xp / "FILES"
    for n in ["noext", "x.tar.gz", "UPPER.TXT", "a b c.png", ".hidden", "verylongfilename_that_is_really_long_beyond_the_width_of_the_list_column_to_see_what_happens.txt",
              "sz1", "sz2", "sz3", "sz57", "sz58", "sz54", "sz55", "sz56", "sz171"]:
        (d / n).write_bytes(b"q" * (int(n[2:]) if n.startswith("sz") else 10))
    (d / "Zsub").mkdir()
    (d / "Zsub" / "inner.txt").write_bytes(b"in")
    (d / "dirlink").symlink_to(d / "Bilder")
    (d / "filelink.txt").symlink_to(d / "notizen.txt")
    (d / "dangling").symlink_to(d / "nope")
    (d / "\xe9t\xe9.txt").write_bytes(b"latin")
    os.mkfifo(d / "fifo")
SCEN += [
    ("names_screen", names, ["End", "Home", "NPage", "PPage"] + E),
    ("names_attach_sizes", names, ["t:s", "Enter", "t:s", "Down", "Enter", "t:s", "Down", "Down", "Enter", "t:s", "Down", "Down", "Down", "Enter",
                                   "t:s", "Down", "Down", "Down", "Down", "Enter", "t:s", "Down", "Down", "Down", "Down", "Down", "Enter"] + E),
    ("names_attach_misc", names, ["t:n", "Enter", "t:x", "Enter", "t:U", "Enter", "t:a", "Enter", "t:.", "Enter", "t:v", "Enter"] + E),
    ("names_links", names, ["t:d", "Enter", "Escape", "t:f", "Enter", "t:d", "Down", "Enter"] + E),
    ("names_dirlink", names, ["t:d", "Enter", "Down", "Enter"] + E),
    ("names_zsub", names, ["t:Z", "Enter", "Down", "Enter", "Escape"] + E),
    ("names_latin", names, ["End", "Enter", "Up", "Enter"] + E),
]

import random
def rnd_body(seed, size, mp=None):
    r = random.Random(seed)
    out = bytearray()
    alphabet = [b"\r\n", b"\r", b"\n", b"\x84", b"\x94", b"\x81", b"\xe1", b"\x15", b"\xc9", b"\xb0", b"\x00", b"\t", b" ", b"a", b"Z", b"\xff", b"\x7f", b"\x9b", b"\xa0"]
    while len(out) < size:
        k = r.random()
        if mp and k < 0.02:
            out += r.choice([b"--" + mp, b"--" + mp + b"--", b"--" + mp + b" ", b"--" + mp + b"x", b"-" + mp, b"--Next_Part_KORVAXI"]) + b"\r\n"
        elif k < 0.5:
            n = r.choice([1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 254, 255, 256, 257, 1000, 4095, 4096, 4097, 70000])
            out += bytes(r.choice(b"abcdefghij ABC.,") for _ in range(n)) + b"\r\n"
        else:
            out += r.choice(alphabet)
    return bytes(out[:size]).replace(b"\x1a", b"z")
for seed in range(6):
    size = [1000, 65535, 65536, 65537, 300000, 1 << 20][seed]
    for cv in ("NO", "ISO", "YES"):
        SCEN.append((f"fuzz_{seed}_{cv}",
                     (lambda d, c: lambda xp: (set_ini(xp, "CONVCHAR", c), msg(xp, message(HDR, d))))(rnd_body(seed, size), cv), E))
        mpb = rnd_body(100 + seed, size, b"abc")
        SCEN.append((f"fuzzmp_{seed}_{cv}",
                     (lambda d, c: lambda xp: (set_ini(xp, "CONVCHAR", c), msg(xp, message(HDR + [b'U-Content-Type: multipart/mixed; boundary="abc"'], d))))(mpb, cv),
                     ["t:n", "Enter"] + E))
    SCEN.append((f"fuzzhdr_{seed}", (lambda d: lambda xp: msg(xp, d))(
        b"".join(l + b"\r\n" for l in random.Random(seed).sample(HDR + [b"CHARSET: ISO1", b"X-XP-Boundary: q", b"U-MIME-Version: 1.0", b"U-X-Priority: 3", b"MID:x", b"X-XP-BOX:", b"X-XP-BOX:HEIMNETZ", b"U-Content-Type: multipart/mixed; boundary=\"r\"", b"LEN: 99999"], 10)) + b"\r\n" + rnd_body(seed, 5000, b"r")), ["t:n", "Enter"] + E + E))

def env(text, args=""):
    def f(xp):
        (xp.parent / "env").write_text(text)
        if args:
            (xp.parent / "args").write_text(args)
    return f
def link_ips(xp):
    (xp / "AUTOEXEC" / "HEIMNETZ.IPS").symlink_to(xp / "FILES" / "telefon.csv")
def ctl_add(xp):
    set_ini(xp, "ADDHEADER", "U-X-A: b\x07c")
SCEN += [
    ("env_nocolor", env("export NO_COLOR=1"), ["t:n", "Enter"] + E),
    ("env_nocolor_empty", env("export NO_COLOR="), ["t:n", "Enter"] + E),
    ("env_vt100", env("export TERM=vt100"), ["Down", "t:n", "Enter"] + E),
    ("env_linux", env("export TERM=linux"), ["Down", "t:n", "Enter"] + E),
    ("env_screen", env("export TERM=screen"), ["Down", "t:n", "Enter"] + E),
    ("env_latin1", env("export LANG=de_DE.ISO-8859-1 LC_ALL="), ["Down", "t:b", "Enter"] + E),
    ("env_nodrives", env("unset KORVAXI_DRIVES"), ["Enter"] + E + E),
    ("env_baddrives", env("export KORVAXI_DRIVES='X'"), ["Enter"] + E + E),
    ("arg_ignored", env("", "foo"), ["t:n", "Enter"] + E),
    ("arg_h", env("", "-h"), E),
    ("arg_V", env("", "-V"), E),
    ("arg_dash", env("", "-x"), E),
    ("link_ips", link_ips, ["t:n", "Enter"] + E),
    ("ctl_add", ctl_add, ["t:n", "Enter"] + E + E),
    ("key_ctrlc", s_nothing, ["C-c", "t:n", "Enter"] + E),
    ("key_f10_misc", s_nothing, ["F10", "F2", "IC", "DC", "C-l", "M-Enter", "C-z", "t:n", "Enter"] + E),
    ("key_root_up", lambda xp: set_ini(xp, "SOURCEDIR", "C:\\"), ["Enter", "Home", "Enter"] + E),
    ("key_esc_in_sub", s_nothing, ["Down", "Enter", "Escape", "t:n", "Enter"] + E),
    ("key_enter_parent_sub", s_nothing, ["Down", "Enter", "Home", "Enter", "t:n", "Enter"] + E),
    ("key_letters_none", s_nothing, ["t:q", "t:Q", "t:9", "t:ü", "Enter"] + E),
]

def sizes(xp):
    d = xp / "FILES"
    for n in [999, 1000, 99999, 100000, 999999, 1000000, 10**9, 5 * 2**30, 10**11, 10**12]:
        with open(d / f"s{n}", "wb") as f:
            f.truncate(n)
SCEN += [
    ("sizes_screen", sizes, ["End", "PPage"] + E),
    ("vanish_file", s_nothing, ["sh:rm FILES/notizen.txt", "t:n", "Enter"] + E + E),
    ("vanish_dir", s_nothing, ["Down", "Enter", "sh:rm -r FILES/Bilder", "t:d", "Enter"] + E + E + E),
    ("vanish_dir2", s_nothing, ["sh:rm -r FILES/Bilder", "Down", "Enter"] + E + E + E),
    ("vanish_msg", s_nothing, ["sh:rm TEMP/KVXMMSG.TMP", "t:n", "Enter"] + E + E),
    ("vanish_temp", s_nothing, ["sh:rm -r TEMP", "t:n", "Enter"] + E + E),
    ("vanish_autoexec", s_nothing, ["sh:rm -r AUTOEXEC", "t:n", "Enter"] + E + E),
    ("grow_file", s_nothing, ["sh:head -c 5000 /dev/zero >> FILES/notizen.txt", "t:n", "Enter"] + E + E),
    ("new_file", s_nothing, ["sh:echo hi > FILES/neu.txt", "Down", "Enter", "Home", "Enter", "t:n", "Enter"] + E + E),
    ("sigterm", s_nothing, ["t:n", "Enter", "sh:sleep 0.3; kill -TERM $(pgrep -P $PANEPID)"] + E),
    ("second_run", s_nothing, ["sh:./korvaxi </dev/null >../second.out 2>&1; echo $? >> ../second.out; cp ../second.out FILES/zz_second.txt", "t:n", "Enter"] + E),
]

def names2(xp):
    names(xp)
    d = xp / "FILES"
    os.close(os.open(os.fsencode(str(d)) + b"/\xe9t\xe9raw.bin", os.O_CREAT | os.O_WRONLY))
    for n in ["日本.txt", "€uro.txt", "Ärger.TXT", "ÄRGER2.txt", "lower.Png", "a.b.c.d", "trail.", "sp ace .txt", "x" * 200]:
        (d / n).write_bytes(b"n" * 3)
    for i in range(12):
        (d / f"Longname_same_prefix_{i}.txt").write_bytes(b"p%d" % i)
    (d / "Longname dir with spaces").mkdir()
def e83(xp):
    (xp.parent / "env").write_text(f"export KORVAXI_DRIVES='C=/;X={xp},8.3'")
SCEN += [
    ("names2_screen", names2, ["Home", "NPage", "NPage", "PPage", "End"] + E),
    ("names2_attach", names2, ["t:L", "Enter", "t:L", "Down", "Down", "Down", "Enter", "t:Ä", "Enter", "t:l", "Enter", "t:e", "Enter", "t:€", "Enter", "End", "Enter", "End", "Up", "Enter"] + E),
    ("names2_83_screen", lambda xp: (names2(xp), e83(xp)), ["Home", "NPage", "NPage", "PPage", "End"] + E),
    ("names2_83_attach", lambda xp: (names2(xp), e83(xp)), ["t:L", "Enter", "t:L", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter", "t:Ä", "Enter", "t:l", "Enter", "t:e", "Enter", "End", "Enter", "End", "Up", "Enter"] + E),
    ("names2_83_dir", lambda xp: (names2(xp), e83(xp)), ["t:L", "Up", "Enter", "Down", "Enter", "t:b", "Enter", "t:z", "Enter", "Down", "Enter"] + E),
    ("names_83_fname_u", lambda xp: (names2(xp), e83(xp), set_ini(xp, "FILENAMES", "U")), ["t:l", "Enter", "t:s", "Enter"] + E),
    ("names_fname_d", lambda xp: (names2(xp), set_ini(xp, "FILENAMES", "d")), ["t:L", "Enter", "t:Ä", "Enter", "t:U", "Enter"] + E),
    ("second_run2", s_nothing, ["sh:tmux -S ../sock2 -f /dev/null new-session -d -x 80 -y 25 \"KORVAXI_DRIVES='C=/;X=$PWD' ./korvaxi 2>../e2; echo \\$? >> ../e2; sleep 9\"; sleep 1.5; tmux -S ../sock2 capture-pane -p > ../cap2; tmux -S ../sock2 kill-server; cat ../e2 ../cap2 > FILES/zz.txt", "t:n", "Enter"] + E),
]

def att_sizes(xp):
    d = xp / "FILES"
    r = random.Random(7)
    for n in [65535, 65536, 65537, 57 * 1024, 57 * 1024 + 1, 3 * 65536, 1 << 16 | 1 << 20, 4095, 4096, 4097, 8191, 8192, 8193]:
        (d / f"a{n:08d}.bin").write_bytes(bytes(r.getrandbits(8) for _ in range(n)))
def big_earlier(xp):
    (xp / "AUTOEXEC" / "HEIMNETZ.IPS").write_bytes(bytes(random.Random(3).getrandbits(8) for _ in range(1 << 20)))
def noeol_earlier(xp):
    (xp / "AUTOEXEC" / "HEIMNETZ.IPS").write_bytes(b"EMP: x@y\r\nLEN: 3\r\n\r\nold")
def pick_all_a(n):
    keys = []
    for i in range(n):
        keys += ["t:a"] + ["Down"] * i + ["Enter"]
    return keys
SCEN += [
    ("att_sizes", att_sizes, pick_all_a(13) + E),
    ("earlier_3att", earlier_ips, ["t:t", "Enter", "Down", "Enter", "t:w", "Enter", "t:b", "Enter"] + E),
    ("earlier_big_yes", lambda xp: (big_earlier(xp), set_ini(xp, "CONVCHAR", "YES")), ["t:t", "Enter", "t:n", "Enter"] + E),
    ("earlier_noeol_no", lambda xp: (noeol_earlier(xp), set_ini(xp, "CONVCHAR", "NO")), ["t:t", "Enter"] + E),
    ("earlier_0att", noeol_earlier, E),
    ("earlier_mp", lambda xp: (noeol_earlier(xp), multipart(xp)), ["t:t", "Enter"] + E),
    ("earlier_other_box", lambda xp: (xp / "AUTOEXEC" / "OTHER.IPS").write_bytes(b"x\r\n"), ["t:t", "Enter"] + E),
    ("earlier_lower", lambda xp: (xp / "AUTOEXEC" / "heimnetz.ips").write_bytes(b"x\r\n"), ["t:t", "Enter"] + E),
]

ISOH = HDR[:6] + [b"CHARSET: ISO1"] + HDR[6:]
for seed in range(3):
    for cv in ("NO", "ISO", "YES"):
        SCEN.append((f"fuzziso_{seed}_{cv}",
                     (lambda d, c: lambda xp: (set_ini(xp, "CONVCHAR", c), msg(xp, message(ISOH, d))))(rnd_body(200 + seed, [5000, 70000, 400000][seed]), cv), ["t:n", "Enter"] + E))
B = b"Hallo\r\n"
SCEN += [
    ("eof_crlf", lambda xp: msg(xp, message(HDR, B + b"\x1a\r\n")), E),
    ("eof_crlf_1", lambda xp: msg(xp, message(HDR, B + b"\x1a\r\n")), ["t:n", "Enter"] + E),
    ("eof_in_hdr", lambda xp: msg(xp, message(HDR + [b"X-A: \x1a"], B)), E),
    ("eof_mp", lambda xp: msg(xp, message(HDR + [b'U-Content-Type: multipart/mixed; boundary="abc"'], MPBODY + b"\x1a")), E),
    ("eof_mp_mid", lambda xp: msg(xp, message(HDR + [b'U-Content-Type: multipart/mixed; boundary="abc"'], b"--abc\r\n\r\nx\x1ay\r\n--abc--\r\n")), E),
    ("eof_only", lambda xp: msg(xp, message(HDR, b"\x1a")), E),
    ("hdr_long_mid", lambda xp: msg(xp, message(HDR + [b"MID: " + b"m" * 600], B)), E),
    ("hdr_long_box", lambda xp: msg(xp, message(HDR[:-1] + [b"X-XP-BOX: " + b"B" * 300], B)), E),
    ("hdr_huge_line", lambda xp: msg(xp, message(HDR + [b"U-X-Huge: " + b"h" * 200000], B)), ["t:n", "Enter"] + E),
    ("hdr_long_bound", lambda xp: msg(xp, message(HDR + [b'U-Content-Type: multipart/mixed; boundary="' + b"q" * 300 + b'"'], b"--" + b"q" * 300 + b"\r\nx\r\n--" + b"q" * 253 + b"\r\n--" + b"q" * 300 + b"--\r\n")), ["t:n", "Enter"] + E),
    ("hdr_del_long", lambda xp: (set_ini(xp, "DELHEADER", "U-X-L: " + "l" * 300), msg(xp, message(HDR + [b"U-X-L: " + b"l" * 300, b"U-X-L: " + b"l" * 248], B))), E),
    ("hdr_add_long", lambda xp: (set_ini(xp, "ADDHEADER", "U-X-L: " + "l" * 300)), E),
    ("hdr_add_prefix", lambda xp: (set_ini(xp, "ADDHEADER", "U-X-L: a"), msg(xp, message(HDR + [b"U-X-L: abc"], B))), E),
    ("hdr_delheader_crlf", lambda xp: (set_ini(xp, "DELHEADER", "BET: Test")), E),
    ("hdr_many", lambda xp: msg(xp, message(HDR + [b"U-X-N%d: v" % i for i in range(5000)], B)), E),
    ("ini_long", ini_lines(b"MIME:TXT=" + b"t" * 400, b"FILENAMES=" + b"U" * 300), ["t:n", "Enter"] + E),
    ("ini_many_mime", ini_lines(*[b"MIME:X%02d=a/b%d" % (i, i) for i in range(300)] + [b"MIME:CSV=text/csv"]), ["t:t", "Enter"] + E),
    ("ini_1a", ini_lines(b"\x1a", b"FILENAMES=U"), ["t:n", "Enter"] + E),
    ("ini_bom", lambda xp: (xp / "KORVAXI.INI").write_bytes(b"\xef\xbb\xbf" + (xp / "KORVAXI.INI").read_bytes()), ["t:n", "Enter"] + E + E),
    ("ini_dup", ini_lines(b"CONVCHAR=YES", b"SOURCEDIR=X:\\FILES\\Bilder", b"MIME:TXT=a/b"), ["t:d", "Enter"] + E + E),
    ("ini_lastline_noeol", lambda xp: (xp / "KORVAXI.INI").write_bytes((xp / "KORVAXI.INI").read_bytes().rstrip(b"\r\n") + b"\r\nMIME:CSV=text/csv"), ["t:t", "Enter"] + E),
    ("col_long", lambda xp: (xp / "XPOINT.COL").write_bytes(b"Liste=" + b"1" * 300 + b"\r\n" + b"Dialog=031 031\r\n"), ["t:n", "Enter"] + E),
    ("col_empty", lambda xp: (xp / "XPOINT.COL").write_bytes(b""), ["t:n", "Enter"] + E),
    ("col_lower", lambda xp: (xp / "XPOINT.COL").write_bytes(b"liste=031 078 014\r\nMENUE=112 015 007 112\r\n"), ["Down", "t:n", "Enter"] + E),
    ("col_spaces", lambda xp: (xp / "XPOINT.COL").write_bytes(b"Liste= 31 78 14\r\nListe=031  078 014\r\nDialog=1,2,3\r\n"), ["Down", "t:n", "Enter"] + E),
]

def size(c, r, then=s_nothing):
    def f(xp):
        (xp.parent / "size").write_text(f"{c} {r}")
        then(xp)
    return f
SCEN += [
    ("size_80x24", size(80, 24), ["Down", "t:n", "Enter"] + E),
    ("size_120x40", size(120, 40), ["Down", "t:n", "Enter"] + E),
    ("size_40x10", size(40, 10), ["Down", "t:n", "Enter"] + E),
    ("size_many_80x50", size(80, 50, many), ["NPage", "End", "PPage", "t:n", "Enter"] + E),
    ("resize_mid", s_nothing, ["sh:tmux -S ../sock resize-window -t k -x 100 -y 30", "Down", "sh:tmux -S ../sock resize-window -t k -x 80 -y 25", "t:n", "Enter"] + E),
    ("conv_yes_sample", lambda xp: (set_ini(xp, "CONVCHAR", "YES")), ["t:n", "Enter"] + E),
]

def dirs(**kw):
    def f(xp):
        for k, v in kw.items():
            set_ini(xp, k, v)
    return f
SCEN += [
    ("dir_rel", dirs(SOURCEDIR="FILES", AUTOEXECDIR="AUTOEXEC", XPTEMPDIR="TEMP"), ["t:n", "Enter"] + E + E),
    ("dir_dotrel", dirs(SOURCEDIR=".\\FILES", AUTOEXECDIR=".\\AUTOEXEC\\", XPTEMPDIR=".\\TEMP\\"), ["t:n", "Enter"] + E + E),
    ("dir_rootrel", dirs(SOURCEDIR="\\tmp"), ["Enter"] + E + E),
    ("dir_drive_rel", dirs(SOURCEDIR="X:FILES"), ["t:n", "Enter"] + E + E),
    ("dir_slash", dirs(SOURCEDIR="X:/FILES/Bilder"), ["t:d", "Enter"] + E + E),
    ("dir_trailing_blank", dirs(SOURCEDIR="X:\\FILES "), ["t:n", "Enter"] + E + E),
    ("dir_lower_drive", dirs(SOURCEDIR="x:\\files", AUTOEXECDIR="x:\\autoexec", XPTEMPDIR="x:\\temp"), ["t:n", "Enter"] + E + E),
    ("dir_dotdot", dirs(SOURCEDIR="X:\\FILES\\Bilder\\..\\Bilder\\.."), ["t:n", "Enter", "Enter"] + E + E),
    ("dir_drive_only", dirs(SOURCEDIR="X:"), ["Enter", "Down", "Enter"] + E + E),
    ("dir_drive_root", dirs(SOURCEDIR="X:\\"), ["Enter", "Down", "Enter"] + E + E),
    ("dir_temp_eq_auto", dirs(AUTOEXECDIR="X:\\TEMP"), ["t:n", "Enter"] + E + E),
]

def count_dir(n):
    def f(xp):
        d = xp / "FILES"
        for p in list(d.iterdir()):
            if p.is_file():
                p.unlink()
        for i in range(n - 2):
            (d / f"f{i:03d}.txt").write_bytes(b"%d" % i)
    return f
NAVK = ["End", "Down", "Down", "NPage", "PPage", "PPage", "Up", "Home", "Up", "NPage", "NPage", "End", "NPage", "PPage", "Down"]
for n in (19, 20, 21, 22, 23, 42, 43):
    SCEN.append((f"page_{n}", count_dir(n), NAVK + ["Enter"] + E))
ESCSEQ = ["\x1b[A", "\x1b[B", "\x1bOA", "\x1bOB", "\x1b[1~", "\x1b[4~", "\x1b[7~", "\x1b[8~", "\x1b[H", "\x1b[F", "\x1bOH", "\x1bOF", "\x1b[5~", "\x1b[6~",
          "\x1b[2~", "\x1b[3~", "\x1b[11~", "\x1bOP", "\x1b[1;5A", "\x1b[1;3B", "\x1b[200~x\x1b[201~", "\x1b[99Z", "\x1b[", "\x1bx", "\x1bX", "\x1b1", "\x9b", "\x1b\x1b[B"]
for i, seq in enumerate(ESCSEQ):
    SCEN.append((f"esc_{i:02d}", many, ["t:" + seq, "t:" + seq, "t:" + seq] + ["Enter"] + E))
SCEN += [
    ("esc_then_letter", many, ["Escape x"] + E),
    ("alt_upper", drive_d, ["M-D", "Enter"] + E),
    ("alt_digit", s_nothing, ["M-1", "M-;", "t:n", "Enter"] + E),
    ("letters_cycle", many, ["t:a", "t:a", "t:a", "t:a", "t:a", "t:a", "t:a", "t:a", "t:a", "Enter"] + E),
    ("letters_digit", many, ["t:0", "t:[", "t:.", "t:B", "Enter"] + E),
    ("utf8_typed", many, ["t:ä", "t:é", "t:€", "Enter"] + E),
]

def odd_names(xp):
    d = xp / "FILES"
    for p in list(d.iterdir()):
        if p.is_file():
            p.unlink()
    for n in ['a"q.txt', "b;semi.txt", "c\ttab.txt", "d\\back.txt", "e=eq.txt", "f" * 250 + ".txt", "gäöüß.TXT", "h\x01ctl.txt", "i\r\nnl.txt", "j(1).PNG"]:
        (d / n).write_bytes(b"odd")
for fn in ("N", "U", "D"):
    keys = []
    for L in "abcdefghij":
        keys += ["t:" + L, "Enter"]
    SCEN.append((f"odd_names_{fn}", (lambda f: lambda xp: (odd_names(xp), set_ini(xp, "FILENAMES", f)))(fn), keys + E))
    SCEN.append((f"odd_names83_{fn}", (lambda f: lambda xp: (odd_names(xp), e83(xp), set_ini(xp, "FILENAMES", f)))(fn), keys + E))


def kinds(xp):
    """Every kind of entry a listing sorts: links to a directory and to a file, a dangling
    link, a pipe, read-only and hidden files, names that differ only in case or show alike."""
    d = xp / "FILES"
    (d / "sub_real").mkdir()
    (d / "Sub_Case").mkdir()
    (d / "sub_case").mkdir()
    os.symlink("sub_real", d / "link_to_dir")
    os.symlink("notizen.txt", d / "link_to_file")
    os.symlink("missing", d / "dangling")
    os.mkfifo(d / "pipe")
    (d / "readonly.txt").write_bytes(b"ro")
    (d / "readonly.txt").chmod(0o444)
    (d / ".hidden").write_bytes(b"h")
    for n in ["readme", "README", "ReadMe", "Readme.TXT", "readme.txt", "äpfel", "Äpfel", "ÄPFEL.x",
              "a?b", "a*b", "a■b", "-dash", "!bang", "日本"]:
        (d / n).write_bytes(n.encode())


def case_heap(xp):
    """Hundreds of names that are equal once upper-cased, beside others, in one directory."""
    d = xp / "FILES"
    for i in range(300):
        stem = "file%02d" % (i % 40)
        name = "".join(ch.upper() if (i >> k) & 1 else ch for k, ch in enumerate(stem)) + ".txt"
        if not (d / name).exists():
            (d / name).write_bytes(b"%d" % i)
    for i in range(30):
        (d / ("Dir%02d" % (i % 10) if i < 10 else "dIR%02d" % (i % 10) if i < 20 else "DIR%02d" % (i % 10))).mkdir()


LISTK = ["Home", "NPage", "NPage", "End", "PPage", "t:r", "t:a", "Up", "Up"]
SCEN += [
    ("list_kinds", kinds, LISTK + ["Enter"] + E),
    ("list_kinds_dir", kinds, ["Home", "Down", "Down", "Down", "Down", "Enter", "Down", "Enter"] + E),
    ("list_kinds_link", kinds, ["t:l", "Enter", "t:p", "Enter", "t:d", "Enter"] + E),
    ("list_kinds_83", lambda xp: (kinds(xp), e83(xp)), LISTK + ["Enter"] + E),
    ("list_case_heap", case_heap, LISTK + ["NPage", "NPage", "NPage", "Enter"] + E),
    ("list_case_heap_83", lambda xp: (case_heap(xp), e83(xp)), LISTK + ["NPage", "Enter"] + E),
]

class ScenarioError(Exception):
    """A run that could not be carried to its end; the scenario is tried again, then shown as ERROR."""


def tmux(sock, *args, check=True, retries=0):
    """One tmux command. A query may be repeated when tmux is slow to answer (`retries`); a
    command that changes something may not, since it may have taken effect."""
    for attempt in range(retries + 1):
        try:
            return subprocess.run(["tmux", "-S", str(sock), *args], capture_output=True, timeout=20,
                                  check=check).stdout.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            if attempt == retries:
                raise ScenarioError(f"tmux {args[0]} timed out") from None
        except subprocess.CalledProcessError as e:
            raise ScenarioError(f"tmux {args[0]} failed: {e.stderr.decode('utf-8', 'replace').strip()}") from None


def capture(sock):
    return tmux(sock, "capture-pane", "-e", "-p", "-t", "k", check=False, retries=2)


def proc_stat(pid):
    """(state, CPU ticks, start time) of a live process; None once it has ended (or is a zombie)."""
    try:
        text = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    fields = text[text.rindex(")") + 2:].split()
    if fields[0] in "ZXx":
        return None
    return fields[0], int(fields[11]) + int(fields[12]), fields[19]


def tree(pid):
    """The process and all its descendants."""
    pids, todo = [], [pid]
    while todo:
        p = todo.pop()
        pids.append(p)
        for children in pathlib.Path(f"/proc/{p}/task").glob("*/children"):
            try:
                todo += [int(c) for c in children.read_text().split()]
            except OSError:
                pass
    return pids


def activity(pids):
    """What the processes are doing now: per live process its state and CPU time."""
    return tuple((p, *s) for p in pids if (s := proc_stat(p)))


def busy(sample):
    """True while one of the processes runs, waits for the CPU or for the disk."""
    return any(s[1] in "RD" for s in sample)


class Run:
    """One build's run of a scenario: its directories, its tmux server and the pane's processes."""

    def __init__(self, work):
        self.work, self.xp, self.sock = work, work / "xp", work / "sock"
        self.pane_pid = None

    def processes(self):
        return tree(self.pane_pid) if self.pane_pid else []

    def exited(self):
        return (self.work / "exit").exists()


def stable(run):
    """The screen once it has stood still for 0.7 s while the pane's processes slept without
    using the CPU, so that a loaded machine shows the screen a key leads to and skips the
    half-second notices. Gives up on a screen that keeps changing after 6 s, or after 120 s of
    a program at work."""
    t0 = busy_at = still_since = time.monotonic()
    prev, prev_act = capture(run.sock), activity(run.processes())
    while True:
        time.sleep(0.05)
        cur, act = capture(run.sock), activity(run.processes())
        now = time.monotonic()
        if busy(act):
            busy_at = now
        if cur != prev or act != prev_act or busy(act):
            prev, prev_act, still_since = cur, act, now
        elif now - still_since > 0.7:
            return prev
        if (now - t0 > 6 and now - busy_at > 0.7) or now - t0 > 120:
            return prev


def wait_for_exit(run):
    """Gives the program 4 s to end after the last key, and longer while it is still at work."""
    t0 = busy_at = time.monotonic()
    while not run.exited():
        now = time.monotonic()
        if busy(activity(run.processes())):
            busy_at = now
        if (now - t0 > 4 and now - busy_at > 1) or now - t0 > 120:
            return
        time.sleep(0.1)


def wait_until_ended(sample, seconds):
    """Waits until every process of `sample` has ended; a process whose id now belongs to
    another (a different start time) has ended too. Returns the ones still running."""
    deadline = time.monotonic() + seconds
    while True:
        left = [s for s in sample if (now := proc_stat(s[0])) and now[2] == s[3]]
        if not left or time.monotonic() > deadline:
            return left
        time.sleep(0.05)


def own_processes(run):
    """The tmux servers and clients of this run's sockets, with their descendants."""
    sock = os.fsencode(str(run.sock))
    found = []
    for d in pathlib.Path("/proc").iterdir():
        try:
            if d.name.isdigit() and sock in (d / "cmdline").read_bytes():
                found += tree(int(d.name))
        except OSError:
            pass
    return found + run.processes()


def abandon(run):
    """Ends what a failed run left behind: its own tmux server and the program under it."""
    for p in set(own_processes(run)):
        try:
            os.kill(p, 9)
        except OSError:
            pass


def write_pane_script(run, binary):
    work, xp = run.work, run.xp
    drives = f"C=/;X={xp};D={work / 'ddrive'}"
    envf, argsf = work / "env", work / "args"
    extra_env = envf.read_text() if envf.exists() else ""
    args = argsf.read_text() if argsf.exists() else ""
    script = work / "pane.sh"
    script.write_text(f"#!/bin/sh\nexport LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color "
                      f"KORVAXI_DRIVES='{drives}'\n{extra_env}\ncd '{xp}'\n./korvaxi {args} 2>'{work}/stderr'\n"
                      f"echo $? >'{work}/exit.part'\nstty -a > '{work}/stty' 2>&1; mv '{work}/exit.part' '{work}/exit'\nexec sleep 3600\n")
    script.chmod(0o755)
    return script


def start(run, setup, binary):
    if run.work.exists():
        shutil.rmtree(run.work)
    run.work.mkdir(parents=True)
    shutil.copytree(SAMPLE, run.xp, symlinks=True)
    setup(run.xp)
    (run.xp / "korvaxi").symlink_to(binary)
    script = write_pane_script(run, binary)
    sizef = run.work / "size"
    cols, rows = sizef.read_text().split() if sizef.exists() else ("80", "25")
    tmux(run.sock, "-f", "/dev/null", "new-session", "-d", "-s", "k", "-x", cols, "-y", rows, str(script))
    run.pane_pid = int(tmux(run.sock, "display-message", "-p", "-t", "k", "#{pane_pid}", retries=2))


def send_keys(run, keys):
    screens = [stable(run)]
    for k in keys:
        if run.exited():
            break
        if k.startswith("sh:"):
            panepid = tmux(run.sock, "display-message", "-p", "-t", "k", "#{pane_pid}", retries=2).strip()
            subprocess.run(k[3:], shell=True, cwd=run.xp, env={**os.environ, "PANEPID": panepid})
            screens.append(stable(run))
            continue
        if k.startswith("t:"):
            tmux(run.sock, "send-keys", "-t", "k", "-l", k[2:])
        else:
            tmux(run.sock, "send-keys", "-t", "k", k)
        screens.append(stable(run))
    return screens


def stop(run):
    """Closes the terminal and waits until the program has really ended, so that the files it
    removes on the way out are gone before they are listed."""
    sample = activity(run.processes())
    tmux(run.sock, "kill-server", check=False, retries=2)
    left = wait_until_ended(sample, 30)
    if left:
        abandon(run)
        raise ScenarioError(f"still running after its terminal closed: {[s[0] for s in left]}")


def run_one(name, setup, keys, binary, tag):
    run = Run(ROOT / name / "w")
    res = ROOT / name / tag
    if res.exists():
        shutil.rmtree(res)
    res.mkdir(parents=True)
    try:
        start(run, setup, binary)
        screens = send_keys(run, keys)
        wait_for_exit(run)
        final = stable(run)
        flags = tmux(run.sock, "display-message", "-p", "-t", "k", "#{cursor_flag} #{alternate_on} #{cursor_x} #{cursor_y} #{keypad_flag} #{keypad_cursor_flag} #{mouse_any_flag} #{insert_flag} #{wrap_flag}", check=False, retries=2)
        stop(run)
    except BaseException:
        abandon(run)
        raise
    for i, s in enumerate(screens):
        (res / f"screen-{i:02d}.txt").write_text(s)
    (res / "final.txt").write_text(final)
    (res / "flags").write_text(flags)
    keep_outcome(run, res)
    (res / "nscreens").write_text(str(len(screens)))
    return res


def keep_outcome(run, res):
    """The exit code, stty, stderr and every file left in TEMP, AUTOEXEC and FILES."""
    work, xp = run.work, run.xp
    if (work / "stty").exists():
        (res / "stty").write_text((work / "stty").read_text())
    (res / "exit").write_text((work / "exit").read_text() if (work / "exit").exists() else "NOEXIT\n")
    err = (work / "stderr").read_bytes() if (work / "stderr").exists() else b""
    (res / "stderr").write_bytes(err)
    lst = []
    for sub in ("TEMP", "AUTOEXEC", "FILES"):
        for p in sorted((xp / sub).rglob("*")):
            if p.is_file() or p.is_symlink():
                try:
                    if p.is_file() and p.stat().st_size > 50_000_000:
                        lst.append(f"{p.relative_to(xp)} {p.stat().st_size} big")
                        continue
                    data = p.read_bytes()
                except OSError:
                    data = b"<unreadable>"
                data = re.sub(rb"(?m)^MID: [^\r\n]*", b"MID: X", data)
                if p.suffix == ".IPS":
                    (res / ("ipsfile-" + p.name)).write_bytes(data)
                lst.append(f"{p.relative_to(xp)} {len(data)} {hashlib.md5(data).hexdigest()}")
    (res / "files").write_text("\n".join(lst) + "\n", errors="surrogateescape")


def compare(name):
    a, b = ROOT / name / "old", ROOT / name / "new"
    diffs = []
    fa = sorted(p.name for p in a.iterdir())
    fb = sorted(p.name for p in b.iterdir())
    if fa != fb:
        diffs.append(f"file set differs: {set(fa) ^ set(fb)}")
    for f in sorted(set(fa) & set(fb)):
        if (a / f).read_bytes() != (b / f).read_bytes():
            diffs.append(f)
    return diffs


def copy_builds(old, new):
    """Both programs at one size, so the listing of the XP directory shows the same."""
    (ROOT / "bin").mkdir(parents=True, exist_ok=True)
    size = max(os.path.getsize(old), os.path.getsize(new))
    for source, target in ((old, OLD), (new, NEW)):
        data = pathlib.Path(source).read_bytes()
        pathlib.Path(target).write_bytes(data + bytes(size - len(data)))
        os.chmod(target, 0o755)


def run_scenario(name, setup, keys):
    """Runs both builds; a run that fails (tmux not answering on a loaded machine) is tried
    again from the start. Gives the differences, or None and the reason it could not run."""
    reason = None
    for _ in range(3):
        try:
            run_one(name, setup, keys, OLD, "old")
            run_one(name, setup, keys, NEW, "new")
            return compare(name), None
        except Exception as e:  # noqa: BLE001 - any failure of a run is reported, not raised
            reason = f"{type(e).__name__}: {e}"
    return None, reason


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     usage=__doc__.split("\n\n")[1].removeprefix("usage: "))
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("scenarios", nargs="*", metavar="SCENARIO-REGEX")
    parser.add_argument("-j", "--jobs", type=int, default=int(os.environ.get("KORVAXI_COMPARE_JOBS", "6")),
                        help="scenarios run at once (default $KORVAXI_COMPARE_JOBS or 6)")
    return parser.parse_args()


def main():
    args = arguments()
    copy_builds(args.old, args.new)
    scen = [s for s in SCEN if not args.scenarios or any(re.fullmatch(o, s[0]) for o in args.scenarios)]
    counts = {"SAME": 0, "DIFF": 0, "ERROR": 0}
    with cf.ThreadPoolExecutor(max(1, args.jobs)) as ex:
        for (name, _, _), (d, reason) in zip(scen, ex.map(lambda s: run_scenario(*s), scen)):
            verdict = "ERROR" if reason else "DIFF" if d else "SAME"
            counts[verdict] += 1
            detail = {"ERROR": f" {reason}", "DIFF": " " + " ".join(d or []), "SAME": ""}[verdict]
            print(f"{name:20s} {verdict}{detail}", flush=True)
    print(" ".join(f"{k} {v}" for k, v in counts.items()), file=sys.stderr)
    if counts["ERROR"]:
        sys.exit(2)


if __name__ == "__main__":
    main()
