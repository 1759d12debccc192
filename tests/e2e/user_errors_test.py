"""What the user meets when something is wrong: an error box that still lets the message
go out, the two refusals on the console that keep XP's message, and the line on standard
error that names what to fix."""

import os
import unittest

import tmux_harness as h


class ErrorBoxTest(unittest.TestCase):
    def test_missing_configuration_shows_error_then_delivers_text(self):
        with h.XpDir() as xp:
            xp.remove("KORVAXI.INI")
            original = xp.read("TEMP/KVXMMSG.TMP")
            with h.Session(xp) as s:
                screen = s.wait_for_text("INI-Datei konnte nicht gelesen werden")
                self.assertTrue(any("Es trat ein Fehler auf:" in line for line in screen), screen)
                self.assertFalse(any(" Directory " in line for line in screen),
                                 "no selector before the error")

                s.send_keys("Space")
                result = s.wait_for_exit()
                self.assertEqual(result.exit_code, 0, result.stderr)
                # Without a configuration AUTOEXEC and TEMP beside the program are used.
                delivered = xp.delivered().read_bytes()
                self.assertEqual(xp.listing("TEMP"), [])

        lines, body = h.split_xp(original)
        # Nothing configured: no header dropped or added, the text left as it is.
        header = [b"LEN: %d" % (len(body) + 171) if l.startswith(b"LEN") else
                  b"MID: <new>" if l.startswith(b"MID") else l for l in lines]
        expected = h.expected_message(header, body, b"iso-8859-1", b"8bit")
        self.assertEqual(delivered, h.with_new_mid(expected, delivered, b"heimnetz.example"))
        self.assertEqual(len(list(h.parse_message(delivered).iter_parts())), 1)


NO_TERMINAL = h.NO_TERMINAL


def replace_line(xp: h.XpDir, relative: str, old: bytes, new: bytes) -> None:
    data = xp.read(relative)
    if old not in data:
        raise AssertionError(f"{old!r} is not in {relative}")
    xp.write(relative, data.replace(old, new))


class DiagnosticsTest(unittest.TestCase):
    def test_the_line_comes_after_the_terminal_is_given_back(self):
        with h.XpDir() as xp:
            xp.remove("KORVAXI.INI")
            with h.Session(xp, stderr_to_terminal=True) as s:
                s.wait_for_text("INI-Datei konnte nicht gelesen werden")
                s.send_keys("Space")
                result = s.wait_for_exit()
                self.assertEqual(s.display("#{alternate_on}"), "0")
            # Below the banner, on the normal screen (wrapped at 80 columns).
            self.assertEqual(result.screen[0].rstrip(), h.BANNER)
            self.assertEqual("".join(result.screen[1:]).rstrip(),
                             f"korvaxi: cannot read {xp.path}/KORVAXI.INI: No such file or "
                             "directory")

    def test_each_problem_is_named_with_its_file_or_drive(self):
        def no_mapped_source(xp):
            replace_line(xp, "KORVAXI.INI", b"SOURCEDIR=X:\\FILES", b"SOURCEDIR=Q:\\FILES")

        def no_mapped_temp(xp):
            replace_line(xp, "KORVAXI.INI", b"XPTEMPDIR=X:\\TEMP", b"XPTEMPDIR=Q:\\TEMP")

        def no_temp_dir(xp):
            replace_line(xp, "KORVAXI.INI", b"XPTEMPDIR=X:\\TEMP\r\n", b"")
            xp.file("TEMP").rename(xp.file("XPTEMP"))

        def unreadable_file(relative):
            return lambda xp: xp.remove(relative)

        def unreadable_colours(xp):
            xp.remove("XPOINT.COL")
            xp.file("XPOINT.COL").mkdir()

        misspelt, escape = b"SOURCEDRI=X:\\FILES", b"\x1b[2J"

        def unknown_statement(xp):
            xp.write("KORVAXI.INI", xp.read("KORVAXI.INI") + misspelt + b"\r\n")

        def statement_before_source(xp):
            replace_line(xp, "KORVAXI.INI", b"SOURCEDIR=", escape + b"\r\nSOURCEDIR=")

        def line_of(xp, text):
            return xp.read("KORVAXI.INI").split(b"\r\n").index(text) + 1

        unknown_key = ("it begins with none of the keys SOURCEDIR, AUTOEXECDIR, XPTEMPDIR, "
                       "CONVCHAR, DELHEADER, ADDHEADER, FILENAMES, MAXSIZE and MIME: (nothing may stand "
                       "before the key); it and the lines after it are not used")

        def no_box(xp):
            xp.remove("HEIMNETZ.PP")
            replace_line(xp, "TEMP/KVXMMSG.TMP", b"X-XP-BOX: HEIMNETZ\r\n", b"")

        drives = lambda xp: f"C=/;X={xp.path}"  # noqa: E731
        cases = [
            ("configuration", unreadable_file("KORVAXI.INI"),
             lambda xp: f"cannot read {xp.path}/KORVAXI.INI: No such file or directory"),
            # A colour file that is there but cannot be read; a missing one is silent.
            ("colour file", unreadable_colours,
             lambda xp: f"cannot read {xp.path}/XPOINT.COL: Is a directory; "
                        "the built-in colours are used"),
            ("message", unreadable_file("TEMP/KVXMMSG.TMP"),
             lambda xp: f"cannot read {xp.path}/TEMP/KVXMMSG.TMP: No such file or directory"),
            ("source drive", no_mapped_source,
             lambda xp: "SOURCEDIR names no directory: Q:\\FILES: drive Q: is not mapped; add "
                        f"it to KORVAXI_DRIVES (now {drives(xp)})"),
            ("temp drive", no_mapped_temp,
             lambda xp: "cannot read Q:\\TEMP\\KVXMMSG.TMP: drive Q: is not mapped; add it to "
                        f"KORVAXI_DRIVES (now {drives(xp)})"),
            # The message is looked for in the drive's root; the second line tells why.
            ("no temporary directory", no_temp_dir,
             lambda xp: f"cannot read {xp.path}/KVXMMSG.TMP: No such file or directory\n"
                        "korvaxi: XP's temporary directory is not known, so the message was "
                        "looked for in the root of the current drive: add an XPTEMPDIR= line "
                        f"to {xp.path}/KORVAXI.INI or create {xp.path}/TEMP"),
            ("unknown statement", unknown_statement,
             lambda xp: f"{xp.path}/KORVAXI.INI, line {line_of(xp, misspelt)} "
                        f"(SOURCEDRI=X:\\FILES): {unknown_key}"),
            # The statement kept SOURCEDIR out; its escape reaches the terminal as a glyph.
            ("statement before SOURCEDIR", statement_before_source,
             lambda xp: f"no SOURCEDIR= directory for the file selector is set in "
                        f"{xp.path}/KORVAXI.INI\nkorvaxi: {xp.path}/KORVAXI.INI, line "
                        f"{line_of(xp, escape)} (\u2190[2J): {unknown_key}"),
            ("no box", no_box,
             lambda xp: "no box for the message: it has no X-XP-BOX: line, and no *.PP file in "
                        f"{xp.path} holds its MID: line; start korvaxi in XP's directory"),
        ]
        for label, spoil, expected in cases:
            with self.subTest(label), h.XpDir() as xp:
                spoil(xp)
                done = h.run_without_terminal(xp)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stderr.decode().splitlines(),
                                 [NO_TERMINAL, *("korvaxi: " + expected(xp)).split("\n")])

    def test_a_missing_colour_file_is_silent(self):
        with h.XpDir() as xp:
            xp.remove("XPOINT.COL")
            done = h.run_without_terminal(xp)
            self.assertEqual(done.returncode, 0)
            self.assertEqual(done.stderr.decode().splitlines(), [NO_TERMINAL])
            xp.delivered()

    def test_the_installed_program_started_in_xps_directory_says_what_to_set(self):
        # Started by its own path, the program's directory holds neither KORVAXI.INI nor
        # TEMP: the message is looked for in the root, and the line says why and what to do.
        with h.XpDir(link=False) as xp:
            installed = xp.work / "bin"
            installed.mkdir()
            (installed / "korvaxi").symlink_to(h.program())
            done = h.run_without_terminal(xp, program=str(installed / "korvaxi"), drives="C=/")
            self.assertEqual(done.returncode, 0)
            self.assertEqual(done.stderr.decode().splitlines()[1:], [
                f"korvaxi: cannot read {installed}/KORVAXI.INI: No such file or directory",
                "korvaxi: cannot read /KVXMMSG.TMP: No such file or directory",
                "korvaxi: XP's message KVXMMSG.TMP was looked for in the root of the current "
                "drive, because no XPTEMPDIR= is known without a KORVAXI.INI beside the program "
                f"in {installed}: start korvaxi through a link placed in XP's directory "
                "(KORVAXI.INI is then read beside the link), or put a KORVAXI.INI with an "
                "XPTEMPDIR= line there"])
            self.assertTrue(xp.file("TEMP/KVXMMSG.TMP").exists(), "XP's message is kept")

    def test_a_malformed_drive_map_names_what_to_write(self):
        for value, problem in [
                ("X:/tmp", "the entry 'X:/tmp' is not LETTER=/host/dir"),
                ("C=/;7=/tmp", "the entry '7=/tmp' does not begin with a drive letter A to Z"),
                ("C=/,8.4", "the entry 'C=/,8.4' ends in an option other than ,8.3"),
                ("C=tmp", "the entry 'C=tmp' names no absolute host directory"),
                ("C=/;c=/tmp", "the drive C: is mapped twice"),
                (";", "it maps no drive")]:
            with self.subTest(value), h.XpDir() as xp:
                done = h.run_without_terminal(xp, drives=value)
                lines = done.stderr.decode().splitlines()
                # First among the run's lines, as it explains the drives that follow.
                self.assertEqual(lines[0], NO_TERMINAL)
                self.assertTrue(lines[1].startswith(
                    f"korvaxi: KORVAXI_DRIVES={value} is malformed: {problem}; write "
                    "LETTER=/host/dir entries"), lines)
                self.assertTrue(lines[1].endswith("; using C=/"), lines)
                self.assertTrue(all(line.startswith("korvaxi: ") for line in lines), lines)

    def test_escape_sequences_in_names_are_shown_never_sent_to_the_terminal(self):
        # A name that would set the title, erase a line and paint a fake success, and a
        # byte that is not UTF-8: in a directory name, in the drive map, in an option.
        hostile = b"x\x1b]2;OWNED\x07\x1b[1A\x1b[2K\x1b[32mAll files attached.\x1b[0m\xff"
        shown = ("x\\x1b]2;OWNED\\x07\\x1b[1A\\x1b[2K\\x1b[32mAll files attached."
                 "\\x1b[0m\\xff")
        with h.XpDir() as xp:
            xp.remove("HEIMNETZ.PP")
            replace_line(xp, "TEMP/KVXMMSG.TMP", b"X-XP-BOX: HEIMNETZ\r\n", b"")
            moved = xp.path.parent / os.fsdecode(hostile)
            xp.path.rename(moved)
            xp.path = moved
            runs = [
                h.run_without_terminal(xp, drives=f"C=/;X={os.fsdecode(bytes(moved))}"),
                h.run_without_terminal(xp, drives="C=/;" + os.fsdecode(hostile)),
                h.run_without_terminal(xp, "-" + os.fsdecode(hostile)),
            ]
        for done in runs:
            err = done.stderr
            self.assertFalse(any(b < 0x20 and b != 0x0A or b == 0x7F for b in err), err)
            err.decode("utf-8")  # nothing but valid UTF-8
            self.assertIn(shown, err.decode(), err)

    def test_a_malformed_drive_map_is_named_after_the_screen(self):
        # The Linux console has no alternate screen: a line written before the selector was
        # drawn would be gone when the program ends.
        with h.XpDir() as xp:
            dos_dir = "C:" + str(xp.path).upper().replace("/", "\\")
            xp.write("KORVAXI.INI",
                     xp.read("KORVAXI.INI").replace(b"X:\\", dos_dir.encode() + b"\\"))
            with h.Session(xp, drives="C=/;Q", env={"TERM": "linux"},
                           stderr_to_terminal=True) as s:
                s.wait_for_text(" Directory ")
                s.send_keys("Escape")
                result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0)
            xp.delivered()
        line = ("korvaxi: KORVAXI_DRIVES=C=/;Q is malformed: the entry 'Q' is not "
                "LETTER=/host/dir; write LETTER=/host/dir entries separated by ';', each "
                "optionally ending in ,8.3 (e.g. C=/;D=/media/stick;A=/srv/floppy,8.3); "
                "using C=/")
        self.assertIn(line, "".join(result.screen), "\n".join(result.screen))


class ConsoleRefusalTest(unittest.TestCase):
    CASES = [
        ("binary message", "TYP: BIN\r\n", [
            "Sie haben versucht, Daten an eine Binaernachricht anzuhaengen.",
            "Die Bearbeitung von Binaernachrichten mit KORVAXI ist nicht moeglich!",
            "Die Ausgangsnachricht wird in XP geloescht - legen Sie diese neu an!",
            "Weiter mit beliebiger Taste...",
        ]),
        ("no message", None, [
            "Fehler beim Einlesen der Nachricht.",
            "Programm beendet. Bitte Nachricht in XP überprüfen!",
            "Weiter mit beliebiger Taste...",
        ]),
    ]

    def test_refusals_wait_for_a_key_and_deliver_nothing(self):
        for label, extra_line, lines in self.CASES:
            with self.subTest(label), h.XpDir() as xp:
                if extra_line is None:
                    xp.remove("TEMP/KVXMMSG.TMP")
                else:
                    message = xp.read("TEMP/KVXMMSG.TMP")
                    at = message.index(b"X-XP-BOX:")
                    xp.write("TEMP/KVXMMSG.TMP",
                             message[:at] + extra_line.encode() + message[at:])
                with h.Session(xp) as s:
                    screen = s.wait_for_text(lines[-1])
                    text = "\n".join(l.rstrip() for l in screen)
                    self.assertIn("\n".join(lines), text)
                    self.assertFalse(s.ended(), "the program waits for a key")

                    s.send_keys("x")
                    result = s.wait_for_exit()
                    self.assertEqual(result.exit_code, 0, result.stderr)
                    self.assertEqual(xp.listing("AUTOEXEC"), [".keep"], "nothing delivered")
                    if extra_line is not None:
                        self.assertTrue(xp.file("TEMP/KVXMMSG.TMP").exists(),
                                        "XP's message is kept")
                    self.assertEqual(s.display("#{alternate_on}"), "0")

    def test_a_second_run_on_the_same_directory_changes_nothing_and_says_so(self):
        with h.XpDir() as xp, h.Session(xp) as first:
            first.wait_for_text(" Directory X:\\FILES\\ ")
            self.assertGreater(len(xp.listing("TEMP")), 1, "the first run's work files")
            before = h.snapshot(xp)
            with h.Session(xp) as second:
                screen = second.wait_for_text("Weiter mit beliebiger Taste...")
                self.assertIn("Ein anderes KORVAXI arbeitet bereits in X:\\TEMP.\n"
                              "Programm beendet, es wurde nichts verändert.\n"
                              "Weiter mit beliebiger Taste...",
                              "\n".join(l.rstrip() for l in screen))
                self.assertFalse(second.ended(), "the program waits for a key")
                second.send_keys("x")
                result = second.wait_for_exit()
                self.assertEqual(result.exit_code, 0)
                self.assertEqual(result.stderr.splitlines(),
                                 [f"korvaxi: another korvaxi is at work in {xp.path}/TEMP; "
                                  "this run changed nothing there and ended"])
            self.assertEqual(h.snapshot(xp), before, "the second run changed nothing")
            # The first run goes on as if alone.
            first.send_keys("Escape")
            self.assertEqual(first.wait_for_exit().exit_code, 0)
            xp.delivered()
            self.assertEqual(xp.listing("TEMP"), [])

if __name__ == "__main__":
    h.main()
