"""What the user meets while a chosen file is encoded: a file that cannot be read gets its
error box with no word of success before it, and after the delivery the console and
standard error name the file that the message went without; Esc gives up a file whose read
never ends, and the choice goes on; the other keys typed under the busy box go nowhere."""

import os
import time
import unittest

import tmux_harness as h

START = " Directory X:\\FILES\\ "


def screens_until(s: h.Session, text: str) -> list[str]:
    """Every screen seen, as fast as tmux shows them, until `text` is on one."""
    seen = []
    deadline = time.monotonic() + h.TIMEOUT
    while time.monotonic() < deadline:
        screen = s.screen_text()
        seen.append(screen)
        if text in screen:
            return seen
    raise AssertionError(f"{text!r} never showed; last screen:\n{seen[-1]}")


class RefusedFileTest(unittest.TestCase):
    def test_a_file_gone_since_the_listing_is_refused_where_it_is_chosen(self):
        with h.XpDir() as xp, h.Session(xp) as s:
            s.wait_for_text(START)
            s.send_text("t")
            s.wait_for_highlight("telefon.csv")
            before = s.screen()
            xp.remove("FILES/telefon.csv")  # gone between the listing and Enter
            s.send_keys("Enter")
            seen = screens_until(s, "Die Datei gibt es nicht mehr.")
            self.assertIn(" Datei nicht anhängbar ", seen[-1])
            self.assertFalse(any("Datei wird kodiert" in screen for screen in seen))

            s.send_keys("Space")
            self.assertEqual(s.wait_for_screen(lambda screen: screen == before,
                                               "the selector as it was"), before)
            s.wait_for_highlight("telefon.csv")
            result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertEqual(result.stderr, "")
            self.assertFalse(any("ohne diese Datei" in line for line in result.screen))
            self.assertEqual(len(list(h.parse_message(xp.delivered().read_bytes()).iter_parts())),
                             1)
            self.assertEqual(xp.listing("TEMP"), [])


def preloaded(**names: str) -> dict:
    """The environment that preloads the library of tests/e2e/stall_reads.cc with `names`."""
    library = os.environ.get("STALL_READS")
    if not library:
        raise unittest.SkipTest("STALL_READS (the preloaded library) is not set")
    asan = os.environ.get("ASAN_OPTIONS", "")
    # A sanitizer build lets a library come before its runtime.
    return {"LD_PRELOAD": library, **names,
            "ASAN_OPTIONS": asan + (":" if asan else "") + "verify_asan_link_order=0"}


def give_up_while_encoded(s: h.Session, letter: str, name: str) -> list[str]:
    """Chooses `name` (found by its first `letter`) in the selector and presses Esc once it is
    being encoded: every screen seen until the selector is back."""
    s.wait_for_text(START)
    s.send_text(letter)
    s.wait_for_highlight(name)
    s.send_keys("Enter")
    s.wait_for_text("Datei wird kodiert")
    s.send_keys("Escape")
    return screens_until(s, START)


class StalledReadTest(unittest.TestCase):
    def test_esc_gives_up_a_read_that_never_ends(self):
        env = preloaded(KORVAXI_STALL_NAME="/FILES/STALL.BIN")
        with h.XpDir() as xp:
            xp.write("FILES/STALL.BIN", b"held for good " * 1000)
            with h.Session(xp, env=env) as s:
                seen = give_up_while_encoded(s, "S", "STALL.BIN")
                self.assertFalse(any("Datei kodiert." in screen for screen in seen))
                self.assertEqual(xp.listing("TEMP"), ["KVXBODY.TMP", "KVXHEAD.TMP",
                                                      "KVXMMSG.TMP"])

                s.send_text("t")
                s.wait_for_highlight("telefon.csv")
                s.attach_highlighted()
                result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertEqual(result.stderr, "")
            message = h.parse_message(xp.delivered().read_bytes())
            self.assertEqual([part.get_filename() for part in message.iter_attachments()],
                             ["telefon.csv"])
            self.assertEqual(xp.listing("TEMP"), [])

    def test_esc_gives_up_a_file_whose_blocks_come_faster_than_they_are_written(self):
        # Each block of the part file takes half a second to write, while its reads are done
        # long before: Esc is seen between the blocks, not in a wait for one.
        env = preloaded(KORVAXI_SLOW_WRITE_NAME="/TEMP/KVXMA1.TMP")
        with h.XpDir() as xp:
            xp.write("FILES/GROSS.BIN", bytes(range(256)) * (16 * 1024))  # 4 MiB
            with h.Session(xp, env=env) as s:
                seen = give_up_while_encoded(s, "G", "GROSS.BIN")
                self.assertFalse(any("Datei kodiert." in screen for screen in seen))
                self.assertNotIn("KVXMA1.TMP", xp.listing("TEMP"))
                result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            message = h.parse_message(xp.delivered().read_bytes())
            self.assertEqual(list(message.iter_attachments()), [])


class BusyKeysTest(unittest.TestCase):
    def test_keys_typed_while_marked_files_are_encoded_reach_neither_file_nor_selector(self):
        # Each block of GROSS.BIN's part file takes half a second to write. Keys typed while
        # it is encoded, and an Esc once its track is full (the last look for one is past),
        # belong to its busy box: telefon.csv, attached after it, is not given up, and the
        # selector that comes back neither moves nor ends.
        env = preloaded(KORVAXI_SLOW_WRITE_NAME="/TEMP/KVXMA1.TMP")
        data = bytes(range(256)) * (8 * 1024)  # 2 MiB: three blocks
        with h.XpDir() as xp:
            xp.write("FILES/GROSS.BIN", data)
            with h.Session(xp, env=env) as s:
                s.wait_for_text(START)
                start = s.wait_for_quiet()
                start_colours = s.styled_screen()
                s.send_text("G")
                s.wait_for_highlight("GROSS.BIN")
                s.send_keys("IC")
                s.send_text("t")
                s.wait_for_highlight("telefon.csv")
                s.send_keys("IC")
                s.wait_for_text(" 2 Dateien markiert ")
                s.send_keys("Enter")
                s.wait_for_text("Datei wird kodiert")
                s.send_keys("Down", "End")
                s.send_text("n")
                s.wait_for_text("▓" * 40)
                s.send_keys("Escape")
                # As it started, but for the check marks of the two files attached.
                checked = lambda lines: [  # noqa: E731
                    l.replace(" ...A GROSS.BIN", "√...A GROSS.BIN")
                    .replace(" ...A telefon.csv", "√...A telefon.csv") for l in lines]
                start, start_colours = checked(start), checked(start_colours)
                s.wait_for_screen(lambda screen: screen == start, "the selector as it started")
                self.assertEqual(s.wait_for_quiet(), start)
                self.assertEqual(s.styled_screen(), start_colours)  # the highlight unmoved
                self.assertFalse(s.ended())
                result = s.leave()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertEqual(result.stderr, "")
            message = h.parse_message(xp.delivered().read_bytes())
            attached = list(message.iter_attachments())
            self.assertEqual([part.get_filename() for part in attached],
                             ["GROSS.BIN", "telefon.csv"])
            self.assertEqual(attached[0].get_payload(decode=True), data)
            self.assertEqual(xp.listing("TEMP"), [])


class ChangedFileTest(unittest.TestCase):
    def test_a_file_rewritten_in_place_with_its_time_put_back_is_not_attached(self):
        # Each block of the part file takes half a second to write; meanwhile another program
        # writes into the file and puts its time back, as `rsync -t --inplace` does.
        env = preloaded(KORVAXI_SLOW_WRITE_NAME="/TEMP/KVXMA1.TMP")
        with h.XpDir() as xp:
            xp.write("FILES/GROSS.BIN", bytes(range(256)) * (16 * 1024))  # 4 MiB
            with h.Session(xp, env=env) as s:
                s.wait_for_text(START)
                s.send_text("G")
                s.wait_for_highlight("GROSS.BIN")
                s.send_keys("Enter")
                s.wait_for_text("Datei wird kodiert")
                file = xp.file("FILES/GROSS.BIN")
                before = file.stat()
                with open(file, "r+b") as out:
                    out.seek(3 * 1024 * 1024)
                    out.write(b"new bytes")
                os.utime(file, ns=(before.st_atime_ns, before.st_mtime_ns))
                seen = screens_until(s, "Fehler beim Lesen der Datei")
                self.assertFalse(any("Datei kodiert." in screen for screen in seen))
                s.send_keys("Space")
                result = s.wait_for_exit()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertIn(f"korvaxi: {file} changed while it was read, so it is not attached; "
                          "attach it once nothing writes to it", result.stderr.splitlines())
            message = h.parse_message(xp.delivered().read_bytes())
            self.assertEqual(list(message.iter_attachments()), [])
            self.assertEqual(xp.listing("TEMP"), [])


if __name__ == "__main__":
    h.main()
