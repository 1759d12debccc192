"""Names in the file list as a UTF-8 terminal shows them, cell for cell: characters code
page 437 lacks as they are, a wide one across two cells, marks with their letter, the
columns and the right frame where they stand; what would move the row as a stand-in. In
the C locale every cell as the names' code page 437 forms show there."""

import locale
import os
import pathlib
import subprocess
import sys
import unicodedata
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import tmux_harness as h  # noqa: E402

# The host's name of each file, its cells from the name's column on in a UTF-8 locale and
# in the C locale (where the list shows each name's code page 437 form, FEh as "?").
LONG = "長" * 40 + ".txt"
NAMES = [
    ("日本語.txt".encode(), ["日", "", "本", "", "語", "", *".txt"], "???.txt"),
    ("中文.txt".encode(), ["中", "", "文", "", *".txt"], "??.txt"),
    ("x\u0301\u0323y.txt".encode(), ["x\u0301\u0323", *"y.txt"], "x??y.txt"),
    ("invoice\u202efdp.exe".encode(), [*"invoice■fdp.exe"], "invoice?fdp.exe"),
    ("a\u200fb\u2066c.txt".encode(), [*"a■b■c.txt"], "a?b?c.txt"),
    (b"tab\tx.txt", [*"tab■x.txt"], "tab?x.txt"),
    (b"Gr\xf6\xdfe.txt", [*"Gr\ufffd\ufffde.txt"], "Gr??e.txt"),
    ("what?.txt".encode(), [*"what?.txt"], "what?.txt"),
    ("a|b<c>.txt".encode(), [*"a|b<c>.txt"], "a?b?c?.txt"),
    ("Grüße.txt".encode(), [*"Grüße.txt"], "Gruse.txt"),
    (LONG.encode(), ["長", ""] * 29, "?" * 40 + ".txt"),  # cut at the edge, 79 left blank
]
INSTALLED = {name.lower().replace("-", "") for name in subprocess.run(
    ["locale", "-a"], capture_output=True, text=True, check=True).stdout.split()}
UTF8_LOCALES = [name for name in ("C.UTF-8", "en_US.UTF-8")
                if name.lower().replace("-", "") in INSTALLED]


def cells(line: str) -> list[str]:
    """A pane line as the terminal's cells: a wide character and an empty cell after it, a
    combining mark with the character before it."""
    out: list[str] = []
    for ch in line:
        if out and unicodedata.combining(ch):
            out[-1] += ch
        elif unicodedata.east_asian_width(ch) in "WF":
            out += [ch, ""]
        else:
            out.append(ch)
    return out


def listing(lang: str, keys: list[str] | None = None) -> list[list[str]]:
    """The selector's screen as cells, in X:\\NAMEN holding the files of NAMES, after `keys`
    (each answered by the highlight's move) and back on the first entry."""
    with h.XpDir() as xp:
        ini = xp.read("KORVAXI.INI").replace(b"SOURCEDIR=X:\\FILES", b"SOURCEDIR=X:\\NAMEN")
        xp.write("KORVAXI.INI", ini)
        (xp.path / "NAMEN").mkdir()
        for index, (host_name, _, _) in enumerate(NAMES):
            (xp.path / os.fsdecode(b"NAMEN/" + host_name)).write_bytes(b"x" * (index + 1))
        with h.Session(xp, env={"LANG": lang, "LC_ALL": lang}) as s:
            s.wait_for_highlight("[..]")
            for key in keys or []:
                before = s.highlighted()
                s.send_keys(key)
                h.wait_until(lambda: s.not_writing() and s.highlighted() not in ("", before),
                             what=f"the highlight to move on {key}")
            s.send_keys("Home")
            s.wait_for_highlight("[..]")
            screen = s.shown_screen()
            s.send_keys("Escape")
            result = s.wait_for_exit()
            if result.exit_code != 0:
                raise AssertionError(f"exit code {result.exit_code}: {result.stderr}")
    return [cells(line) for line in screen]


def name_rows(screen: list[list[str]]) -> dict[int, list[str]]:
    """Each list row of a file by the file's size (in columns 2 to 15), which is its place
    in NAMES, with the cells from the name's column 21 to the frame."""
    rows = {}
    for row in screen[2:23]:
        size = "".join(row[2:16]).strip()
        if size.isdigit():
            rows[int(size) - 1] = row[21:79]
    return rows


class ShownNamesTest(unittest.TestCase):
    def check_frame(self, screen: list[list[str]]) -> None:
        for number, row in enumerate(screen[:24]):
            with self.subTest(row=number):
                self.assertEqual(len(row), 80, row)
                if number >= 2 and "長" not in row:
                    self.assertEqual(row[79], "│")

    def test_a_utf8_terminal_shows_every_character_in_its_cells(self):
        self.assertIn("C.UTF-8", UTF8_LOCALES, "the C.UTF-8 locale is missing (scripts/setup.sh)")
        for lang in UTF8_LOCALES:
            with self.subTest(lang=lang):
                # Down over every name and up again: each row drawn anew in other colours.
                screen = listing(lang, ["End"] + ["Up"] * len(NAMES))
                self.check_frame(screen)
                rows = name_rows(screen)
                self.assertEqual(sorted(rows), list(range(len(NAMES))))
                for index, (host_name, shown, _) in enumerate(NAMES):
                    with self.subTest(name=host_name):
                        row = rows[index]
                        self.assertEqual(row[:len(shown)], shown)
                        self.assertEqual("".join(row[len(shown):]).strip(), "")
                        if host_name != LONG.encode():
                            self.assertEqual(len(row), 58)

    def test_the_c_locale_shows_the_names_as_before(self):
        screen = listing("C")
        self.check_frame(screen)
        rows = name_rows(screen)
        for index, (host_name, _, ascii_form) in enumerate(NAMES):
            with self.subTest(name=host_name):
                text = "".join(rows[index])
                self.assertEqual(text[:len(ascii_form)], ascii_form)
                self.assertEqual(text[len(ascii_form):].strip(), "")
                self.assertTrue(text.isascii())

    def test_the_searches_go_by_the_names_as_shown(self):
        """'/' and '?' find the first name that shows one, none in the C locale, where the
        listed names hold the stand-in. A letter finds the first file from it on as the
        names show: "?x.txt" ('?' before Y) is passed over, its stand-in is not."""
        for lang, asked, lettered in (("C.UTF-8", "what?.txt", "中文.txt"),
                                      ("C", "[..]", "?x.txt")):
            with self.subTest(lang=lang), h.XpDir() as xp:
                ini = xp.read("KORVAXI.INI").replace(b"SOURCEDIR=X:\\FILES",
                                                     b"SOURCEDIR=X:\\NAMEN")
                xp.write("KORVAXI.INI", ini)
                (xp.path / "NAMEN").mkdir()
                for name in ("plain.txt", "what?.txt", "?x.txt", "中文.txt"):
                    (xp.path / "NAMEN" / name).write_bytes(b"x")
                with h.Session(xp, env={"LANG": lang, "LC_ALL": lang}) as s:
                    s.wait_for_highlight("[..]")
                    s.send_keys("/")
                    s.wait_for_text("Suche im Namen")
                    s.send_text("?")
                    s.send_keys("Enter")
                    s.wait_for_screen(lambda screen: "Suche im Namen" not in "".join(screen),
                                      "the search box to close")
                    self.assertIn(asked, s.wait_for_highlight(asked))
                    s.send_text("y")
                    self.assertIn(lettered, s.wait_for_highlight(lettered))
                    s.send_keys("Escape")
                    result = s.wait_for_exit()
                    self.assertEqual(result.exit_code, 0, result.stderr)

    def test_the_title_shows_the_directory_as_the_host_spells_it(self):
        """Two directories down, into 日本 and then into e, x, y and z with marks, which
        code page 437 holds as é and three letters with a stand-in each: the title as the
        list shows the names, then the frame line to the corner (the title shorter there
        than with the stand-ins)."""
        for lang, titles in (("C.UTF-8", ["X:\\NAMEN\\日本\\",
                                          "X:\\NAMEN\\日本\\éx\u0301y\u0301z\u0301\\"]),
                             ("C", ["X:\\NAMEN\\??\\", "X:\\NAMEN\\??\\e?x?y?z?\\"])):
            with self.subTest(lang=lang), h.XpDir() as xp:
                ini = xp.read("KORVAXI.INI").replace(b"SOURCEDIR=X:\\FILES",
                                                     b"SOURCEDIR=X:\\NAMEN")
                xp.write("KORVAXI.INI", ini)
                inner = xp.path / "NAMEN" / "日本" / "e\u0301x\u0301y\u0301z\u0301"
                inner.mkdir(parents=True)
                for directory in (inner.parent.parent, inner.parent, inner):
                    for name in ("f.txt", "g.txt"):  # rows enough to tell the highlight
                        (directory / name).write_bytes(b"x")
                with h.Session(xp, env={"LANG": lang, "LC_ALL": lang}) as s:
                    s.wait_for_highlight("[..]")
                    for title in titles:
                        s.send_keys("Down")
                        s.wait_for_highlight("]")
                        s.send_keys("Enter")
                        s.wait_for_text(f" Directory {title} ")
                        s.wait_for_highlight("[..]")
                        top = cells(s.shown_screen()[0])
                        shown = cells(f"┌──── Directory {title} ")
                        self.assertEqual(top[:len(shown)], shown)
                        self.assertEqual(top[len(shown):], ["─"] * (79 - len(shown)) + ["┐"])
                    s.send_keys("Escape")
                    result = s.wait_for_exit()
                    self.assertEqual(result.exit_code, 0, result.stderr)

if __name__ == "__main__":
    locale.setlocale(locale.LC_ALL, "C.UTF-8")
    h.main()
