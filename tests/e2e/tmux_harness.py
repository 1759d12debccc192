"""Runs the built program in a real terminal, as XP starts it, for end-to-end tests.

A test copies a fixture XP directory to a temporary place (`XpDir`), starts the program
there in a detached tmux session of 80 x 25 under a UTF-8 locale (`Session`), sends keys,
reads the screen, waits for the end and reads the files the program left. Every wait polls
a condition with a timeout; nothing depends on fixed sleeps. A screen waited for counts
once no process of the pane is writing (a frame reaches tmux in pieces), and a resize once
the terminal has the size (tmux passes it on later). Standard library only.

    with XpDir() as xp, Session(xp) as s:
        s.wait_for_text(" Directory ")
        s.send_keys("Escape")
        result = s.wait_for_exit()
        message = xp.delivered()

Environment: KORVAXI_BIN (the built program), KORVAXI_SOURCE_DIR (the source tree, for
the bundled sample directory examples/xp). KORVAXI_E2E_TIMEOUT scales every timeout
(seconds for the longest wait, default 60), for slow machines and sanitizer builds.
"""

from __future__ import annotations

import atexit
import base64
import collections
import email
import email.policy
import fcntl
import os
import pathlib
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest
from dataclasses import dataclass

SOURCE_DIR = pathlib.Path(
    os.environ.get("KORVAXI_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
SAMPLE_XP = SOURCE_DIR / "examples" / "xp"
BOUNDARY = "Next_Part_KORVAXI"
WIDTH, HEIGHT = 80, 25
TIMEOUT = float(os.environ.get("KORVAXI_E2E_TIMEOUT", "60"))
# The title of the selector in the sample's FILES directory, where it starts.
FILES_TITLE = " Directory X:\\FILES\\ "
# The first line of the banner and of --version: the program's name and the version of
# project() in CMakeLists.txt.
BANNER = "KORVAXI v" + re.search(r"project\(korvaxi VERSION ([0-9.]+)",
                                 (SOURCE_DIR / "CMakeLists.txt").read_text()).group(1)
# What a run without a terminal says on standard error.
NO_TERMINAL = ("korvaxi: standard input or output is not a terminal, so no file can be chosen "
               "(start korvaxi in a terminal to attach files)")


# The system calls (x86-64 and arm64 numbers) that write: write, writev, pwrite64, pwritev.
WRITE_CALLS = {"1", "20", "18", "296"} if os.uname().machine == "x86_64" else {"64", "66", "68", "70"}

# The glyphs of the vt100 line-drawing characters.
LINE_DRAWING = dict(zip("qxlkmjtuwvna0", "─│┌┐└┘├┤┬┴┼▒█"))


def program() -> pathlib.Path:
    """The program under test, from KORVAXI_BIN."""
    binary = os.environ.get("KORVAXI_BIN")
    if not binary:
        raise unittest.SkipTest("KORVAXI_BIN is not set")
    path = pathlib.Path(binary).resolve()
    if not os.access(path, os.X_OK):
        raise AssertionError(f"KORVAXI_BIN={binary} is not an executable file")
    return path


def wait_until(condition, timeout: float = TIMEOUT, what: str = "condition",
               describe=lambda: ""):
    """Polls `condition` until it returns a true value, which is returned; fails on timeout."""
    deadline = time.monotonic() + timeout
    delay = 0.01
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f}s waiting for {what}\n{describe()}")
        time.sleep(delay)
        delay = min(delay * 2, 0.1)


class XpDir:
    """A copy of a fixture XP directory in a fresh temporary directory.

    The copy lies at `path`; a link `korvaxi` to the built program is placed in it, so
    that the program's directory (where KORVAXI.INI and XPOINT.COL are read) is the copy,
    as when XP's directory holds a link to the installed program.
    """

    def __init__(self, fixture: os.PathLike | str = SAMPLE_XP, link: bool = True):
        self._tmp = pathlib.Path(tempfile.mkdtemp(prefix="korvaxi-e2e-"))
        self.path = self._tmp / "xp"
        shutil.copytree(fixture, self.path, symlinks=True)
        self.work = self._tmp  # room for the session's own files, outside the XP directory
        self.sessions: list[Session] = []
        if link:
            (self.path / "korvaxi").symlink_to(program())

    def __enter__(self) -> "XpDir":
        return self

    def __exit__(self, *exc) -> None:
        self.cleanup()

    def cleanup(self) -> None:
        """Closes the sessions started in this directory (their sockets lie in it), then
        removes it."""
        for session in self.sessions:
            session.close()
        shutil.rmtree(self._tmp, ignore_errors=True)

    def file(self, relative: str) -> pathlib.Path:
        return self.path / relative

    def read(self, relative: str) -> bytes:
        return self.file(relative).read_bytes()

    def write(self, relative: str, data: bytes) -> None:
        path = self.file(relative)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)

    def remove(self, relative: str) -> None:
        self.file(relative).unlink()

    def listing(self, relative: str = ".") -> list[str]:
        """Every path below `relative`, sorted, for messages and comparisons."""
        base = self.file(relative)
        return sorted(str(p.relative_to(base)) for p in base.rglob("*"))

    def delivered(self, autoexec: str = "AUTOEXEC") -> pathlib.Path:
        """The one .IPS file in the import directory; fails when there is none or several."""
        found = sorted(self.file(autoexec).glob("*.IPS"))
        if len(found) != 1:
            raise AssertionError(f"expected one .IPS in {autoexec}, found {found}; "
                                 f"directory: {self.listing()}")
        return found[0]


def snapshot(xp: XpDir) -> dict:
    """Every path below the XP directory with its bytes, for before-and-after checks."""
    return {name: (xp.file(name).read_bytes() if xp.file(name).is_file() else None)
            for name in xp.listing()}


def run_without_terminal(xp: XpDir, *args: str, program: str = "./korvaxi",
                         path: str | None = None, drives: str | None = None,
                         ) -> subprocess.CompletedProcess:
    """The program in XP's directory with no terminal, as from a script; `path` goes in
    front of PATH; `drives` is KORVAXI_DRIVES (default C: the root and X: the directory)."""
    env = dict(os.environ, LANG="C.UTF-8", KORVAXI_MIME_TYPES="",
               KORVAXI_DRIVES=drives if drives is not None else f"C=/;X={xp.path}")
    if path is not None:
        env["PATH"] = path + os.pathsep + env.get("PATH", "")
    return subprocess.run([program, *args], cwd=xp.path, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)


def writing(pid: int | str) -> bool:
    """Whether a thread of process `pid` or of a process below it is in a write to a file
    or a terminal, or running (where it may be between two pieces of one write)."""
    pending = [str(pid)]
    while pending:
        try:
            for task in pathlib.Path(f"/proc/{pending.pop()}/task").iterdir():
                call = (task / "syscall").read_text().split()
                if call and (call[0] == "running" or call[0] in WRITE_CALLS):
                    return True
                pending += (task / "children").read_text().split()
        except OSError:
            continue  # the process ended meanwhile
    return False


def process_start(pid: int) -> int | None:
    """When process `pid` started (clock ticks since boot), None when it is gone or a
    zombie: with the pid it names one process, never a later one that got the same pid."""
    try:
        fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return None if fields[0] in ("Z", "X") else int(fields[19])


def process_tree(pid: int) -> list[tuple[int, int]]:
    """Process `pid`, every process below it and every process of its session (one that
    left for a process group of its own, or whose parent ended, stays in it), each with its
    start."""
    pending = [pid]
    for entry in pathlib.Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and int(
                    (entry / "stat").read_text().rsplit(")", 1)[1].split()[3]) == pid:
                pending.append(int(entry.name))
        except (OSError, IndexError):
            continue  # ended meanwhile
    found: dict[int, int] = {}
    while pending:
        current = pending.pop()
        start = process_start(current)
        if start is None or current in found:
            continue
        found[current] = start
        try:
            for task in pathlib.Path(f"/proc/{current}/task").iterdir():
                pending += [int(c) for c in (task / "children").read_text().split()]
        except OSError:
            continue
    return list(found.items())


def kill_processes(processes: list[tuple[int, int]]) -> None:
    """SIGKILL to each process that is still the one recorded, then waits until each is
    gone (a zombie counts as gone: the test process is not its parent)."""
    alive = lambda pid, start: process_start(pid) == start  # noqa: E731
    for pid, start in processes:
        if alive(pid, start):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
    wait_until(lambda: not any(alive(*p) for p in processes), what="killed processes to end",
               describe=lambda: f"still running: {[p for p in processes if alive(*p)]}")


class TmuxServer:
    """A tmux server of its own: its socket in `directory`, every call with a time limit.

    `close` ends the server and every process of its panes, also when a test failed and
    also when the socket is gone (its directory removed first): the server's process and
    the panes' processes are recorded when it starts and killed at the end if they are
    still there. A server that a test left open is closed when the test process ends, and
    `main` fails a test file that left one.
    """

    _open: "set[TmuxServer]" = set()
    started: "list[tuple[int, int]]" = []  # every server and pane process, with its start

    def __init__(self, directory: os.PathLike | str | None = None):
        self._own_dir = directory is None
        self._dir = pathlib.Path(directory or tempfile.mkdtemp(prefix="korvaxi-tmux-"))
        self.socket = self._dir / "tmux.sock"
        self._processes: list[tuple[int, int]] = []
        TmuxServer._open.add(self)

    def start(self, command: str, width: int = WIDTH, height: int = HEIGHT) -> None:
        """One session "korvaxi" of `width` x `height` running the shell command `command`;
        the pane stays when the command ends, and no status line takes a row."""
        self.run("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height),
                 "-s", "korvaxi", command, ";", "set-option", "-g", "remain-on-exit", "on",
                 ";", "set-option", "-g", "status", "off")
        self._record()

    def _record(self) -> None:
        """Notes the server's process and the panes' processes, to be killed at the end."""
        pids = [self.run("display-message", "-p", "#{pid}").strip()]
        pids += self.run("list-panes", "-a", "-F", "#{pane_pid}").split()
        for pid in map(int, pids):
            start = process_start(pid)
            if start is not None and (pid, start) not in self._processes:
                self._processes.append((pid, start))
                TmuxServer.started.append((pid, start))

    def run(self, *args: str, check: bool = True) -> str:
        """One tmux command on this server; its output."""
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("TMUX", None)
        try:
            done = subprocess.run(["tmux", "-u", "-S", str(self.socket), *args], env=env,
                                  capture_output=True, text=True, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"tmux {' '.join(args)} gave no answer in {TIMEOUT:.0f}s")
        if check and done.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)} failed: {done.stderr.strip()}")
        return done.stdout

    def close(self) -> None:
        if self not in TmuxServer._open:
            return
        TmuxServer._open.discard(self)
        # The panes' processes as they are now (a program may have started others), and
        # those recorded at the start, which are all there is once the socket is gone.
        processes = [p for pid, _ in self._processes for p in process_tree(pid)]
        processes += self._processes
        if self.socket.exists():
            try:
                self.run("kill-server", check=False)
            except AssertionError:
                pass
        kill_processes(processes)
        self.socket.unlink(missing_ok=True)
        if self._own_dir:
            shutil.rmtree(self._dir, ignore_errors=True)

    @classmethod
    def close_all(cls) -> None:
        for server in list(cls._open):
            server.close()

    @classmethod
    def leftovers(cls) -> list[tuple[int, int]]:
        """The processes that servers started and that are still there."""
        return [p for p in cls.started if process_start(p[0]) == p[1]]


atexit.register(TmuxServer.close_all)


@dataclass
class Result:
    """What the program left behind in the terminal when it ended."""
    exit_code: int
    screen: list[str]       # the pane after the end (the normal screen)
    stty_before: str        # `stty -a` of the pane's terminal before the start
    stty_after: str         # and after the end
    stderr: str             # what the program wrote to standard error


class Session:
    """The program running in its own tmux server, in a pane of 80 x 25 unless told.

    The pane runs a small shell script: it records the terminal modes, starts the program
    in the XP directory (standard error to a file), records the exit code and the modes
    again, and then waits in `sleep` so that the terminal can be examined afterwards;
    Ctrl-C then ends that `sleep`, which shows that the break key works again.
    """

    def __init__(self, xp: XpDir, args: list[str] | None = None, env: dict | None = None,
                 drives: str | None = None, command: str | None = None,
                 cwd: os.PathLike | str | None = None, stderr_to_terminal: bool = False,
                 size: tuple[int, int] = (WIDTH, HEIGHT)):
        """Starts `command` (default ./korvaxi, a shell word list) with `args` in `cwd`
        (default the XP directory) in a pane of `size` (columns, rows). `env` adds
        variables (None unsets one); `drives` is KORVAXI_DRIVES (default C: the root and X:
        the XP directory). Standard error goes to a file for `Result.stderr`, or with
        `stderr_to_terminal` to the pane."""
        self.xp = xp
        self._dir = pathlib.Path(tempfile.mkdtemp(prefix="session-", dir=xp.work))
        self._status = self._dir / "exit-code"
        self._stderr = self._dir / "stderr"
        if drives is None:
            drives = f"C=/;X={xp.path}"
        # No table of content types but the test's own: the machine's /etc/mime.types is
        # not the test's to rely on.
        run_env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "KORVAXI_DRIVES": drives,
                   "KORVAXI_MIME_TYPES": ""}
        run_env.update(env or {})
        command = command or "./korvaxi"
        script = self._dir / "pane.sh"
        exports = "".join(f"export {k}={shlex.quote(v)}\n" for k, v in run_env.items()
                          if v is not None)
        unsets = "".join(f"unset {k}\n" for k, v in run_env.items() if v is None)
        q = lambda path: shlex.quote(str(path))  # noqa: E731
        script.write_text(
            "#!/bin/sh\n" + exports + unsets +
            f"cd {q(cwd or xp.path)} || exit 99\n"
            f"stty -a > {q(self._dir / 'stty-before')} 2>&1\n"
            f"{command} {' '.join(shlex.quote(a) for a in args or [])}"
            + ("\n" if stderr_to_terminal else f" 2> {q(self._stderr)}\n") +
            "code=$?\n"
            f"stty -a > {q(self._dir / 'stty-after')} 2>&1\n"
            f"echo $code > {q(self._status)}.part && mv {q(self._status)}.part {q(self._status)}\n"
            "exec sleep 3600\n")
        script.chmod(0o755)
        self._server = TmuxServer(self._dir)
        xp.sessions.append(self)
        try:
            self._server.start(str(script), *size)
        except BaseException:
            self.close()
            raise

    # -- tmux -------------------------------------------------------------------------

    def _tmux(self, *args: str, check: bool = True) -> str:
        return self._server.run(*args, check=check)

    def display(self, fmt: str) -> str:
        """A tmux format of the pane, e.g. '#{cursor_flag}' or '#{alternate_on}'."""
        return self._tmux("display-message", "-p", "-t", "korvaxi", fmt).strip()

    def close(self) -> None:
        self._server.close()
        shutil.rmtree(self._dir, ignore_errors=True)

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    # -- keys and screen ---------------------------------------------------------------

    def send_keys(self, *keys: str) -> None:
        """tmux key names: 'Enter', 'Escape', 'Down', 'NPage', 'Home', 'M-d', 'C-c' ..."""
        for key in keys:
            self._tmux("send-keys", "-t", "korvaxi", key)

    def send_text(self, text: str) -> None:
        """Typed characters, sent literally."""
        self._tmux("send-keys", "-t", "korvaxi", "-l", text)

    def screen(self) -> list[str]:
        """The visible pane, 25 lines of text (UTF-8), trailing blanks kept."""
        out = self._tmux("capture-pane", "-p", "-N", "-t", "korvaxi")
        lines = out.split("\n")[:HEIGHT]
        return lines + [""] * (HEIGHT - len(lines))

    def screen_text(self) -> str:
        return "\n".join(line.rstrip() for line in self.screen())

    def wait_for_text(self, text: str, timeout: float = TIMEOUT) -> list[str]:
        """Waits until `text` shows on the screen; returns the screen."""
        return self.wait_for_screen(lambda s: any(text in line for line in s),
                                    f"{text!r} on the screen", timeout)

    def wait_for_screen(self, predicate, what: str, timeout: float = TIMEOUT) -> list[str]:
        """Waits until `predicate(screen)` holds on a whole frame; returns the screen.

        A frame larger than the terminal's buffer reaches tmux in pieces, and a loaded
        machine may hold the program between them; so a screen counts once no process of
        the pane is writing to it and a second look shows it alike."""
        def check():
            screen = self.screen()
            if not predicate(screen) or not self.not_writing():
                return None
            return screen if self.screen() == screen else None
        return wait_until(check, timeout, what, self._describe)

    def wait_for_quiet(self, timeout: float = TIMEOUT) -> list[str]:
        """Waits until the program has taken every key sent and sleeps with its screen
        drawn whole (no process of the pane runs or writes); returns that screen."""
        def check():
            if not self.quiet():
                return None
            screen = self.screen()
            return screen if self.quiet() and self.screen() == screen else None
        return wait_until(check, timeout, "the program to wait with its screen drawn",
                          self._describe)

    def resize(self, width: int, height: int = HEIGHT) -> None:
        """Resizes the window and waits until the program's terminal has that size: tmux
        tells the terminal later, and the program learns of it only then."""
        self._tmux("resize-window", "-t", "korvaxi", "-x", str(width), "-y", str(height))
        wait_until(lambda: self.terminal_size() == (width, height), what=f"a {width}x{height} "
                   "terminal", describe=lambda: f"the terminal has {self.terminal_size()}")

    def terminal_size(self) -> tuple[int, int]:
        """Columns and rows of the pane's terminal, as the program reads them."""
        fd = os.open(self.display("#{pane_tty}"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            rows, columns, _, _ = struct.unpack(
                "HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))
        finally:
            os.close(fd)
        return columns, rows

    # -- the pane's processes ----------------------------------------------------------

    def not_writing(self) -> bool:
        """No thread of the pane's processes is in a write or running."""
        return not writing(self.display("#{pane_pid}"))

    def quiet(self) -> bool:
        """Every key sent has been read, and no thread of the pane's processes runs."""
        if not self.not_writing():
            return False
        fd = os.open(self.display("#{pane_tty}"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            unread = fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0")
        finally:
            os.close(fd)
        return int.from_bytes(unread, sys.byteorder) == 0

    def styled_screen(self) -> list[str]:
        """The visible pane with its colours as escape sequences (capture-pane -e)."""
        out = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "korvaxi")
        return out.split("\n")[:HEIGHT]

    def shown_screen(self) -> list[str]:
        """The visible pane as a terminal shows it: the cells drawn in the terminal's line
        drawing (the alternate character set, which tmux marks with SO and SI) as their
        glyphs, 25 lines, trailing blanks kept."""
        out = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "korvaxi")
        lines, line_drawing = [], False
        for raw in out.split("\n")[:HEIGHT]:
            text = ""
            for control, ch in re.findall(r"(\x1b\[[0-9;:]*m|\x0e|\x0f)|(.)", raw):
                if control:
                    line_drawing = {"\x0e": True, "\x0f": False}.get(control, line_drawing)
                else:
                    text += LINE_DRAWING.get(ch, ch) if line_drawing else ch
            lines.append(text)
        return lines + [""] * (HEIGHT - len(lines))

    def highlighted(self) -> str:
        """The selector's highlighted list row (rows 2 to 22): the one entry row whose
        colours differ from those of the other entry rows, a row not marked where a marked
        one differs as well; empty when none can be told."""
        # Both captures of one frame: a frame may arrive between them.
        styled = self.styled_screen()
        while True:
            plain, again = self.screen(), self.styled_screen()
            if again == styled:
                break
            styled = again
        rows = [r for r in range(2, min(23, len(styled))) if plain[r][1:79].strip()]
        signature = {r: tuple(re.findall(r"\x1b\[[0-9;:]*m", styled[r])) for r in rows}
        if len(rows) == 1:
            return plain[rows[0]]
        counts = collections.Counter(signature.values())
        unique = [r for r in rows if counts[signature[r]] == 1]
        if len(unique) > 1:
            # A marked file's row (a star before its name) has colours of its own too.
            unique = [r for r in unique if plain[r][20:21] != "*"]
        return plain[unique[0]] if len(unique) == 1 else ""

    def wait_for_highlight(self, text: str, timeout: float = TIMEOUT) -> str:
        """Waits until the highlighted row holds `text` on a whole frame; returns that row."""
        def check():
            before = self.screen()
            row = self.highlighted()
            if text not in row or not self.not_writing():
                return None
            return row if self.screen() == before else None
        return wait_until(check, timeout, f"highlight on {text!r}", self._describe)

    def attach_highlighted(self) -> None:
        """Enter on the highlighted file of the sample's FILES directory: waits for the
        encoder's notice and for the selector to be back."""
        self.send_keys("Enter")
        self.wait_for_text("Datei kodiert.")
        self.wait_for_text(FILES_TITLE)

    # -- the end -----------------------------------------------------------------------

    def leave(self) -> Result:
        """Esc in the selector, then the program's end."""
        self.send_keys("Escape")
        return self.wait_for_exit()

    def ended(self) -> bool:
        return self._status.exists()

    def wait_for_exit(self, timeout: float = TIMEOUT) -> Result:
        """Waits for the program's end; returns its exit code and the terminal's state."""
        wait_until(self.ended, timeout, "the program's end", self._describe)
        # Its last output may still be on the way to tmux.
        screen = self.wait_for_screen(lambda _: True, "the screen after the end", timeout)
        return Result(exit_code=int(self._status.read_text()), screen=screen,
                      stty_before=(self._dir / "stty-before").read_text(),
                      stty_after=(self._dir / "stty-after").read_text(),
                      stderr=self.stderr())

    def stderr(self) -> str:
        return self._stderr.read_text(errors="replace") if self._stderr.exists() else ""

    def pane_dead(self) -> bool:
        return self.display("#{pane_dead}") == "1"

    def _describe(self) -> str:
        parts = ["screen:", self.screen_text()]
        err = self.stderr()
        if err:
            parts += ["stderr:", err]
        return "\n".join(parts)


# -- the delivered message -------------------------------------------------------------

def split_xp(data: bytes) -> tuple[list[bytes], bytes]:
    """XP's header lines (without CR LF) and the body after the empty line."""
    end = data.find(b"\r\n\r\n")
    if end < 0:
        raise AssertionError("message has no empty line after its header")
    return data[:end].split(b"\r\n"), data[end + 4:]


def header_value(lines: list[bytes], name: bytes) -> bytes | None:
    """The value of the first header line `name: value`, or None."""
    for line in lines:
        if line.startswith(name + b": "):
            return line[len(name) + 2:]
    return None


def as_rfc822(data: bytes) -> bytes:
    """The message in Internet form: XP's "U-" prefix taken off the header lines."""
    lines, body = split_xp(data)
    lines = [l[2:] if l.startswith(b"U-") else l for l in lines]
    return b"\r\n".join(lines) + b"\r\n\r\n" + body


def parse_message(data: bytes) -> email.message.EmailMessage:
    """The delivered message parsed by Python's email package, checked to be sound."""
    msg = email.message_from_bytes(as_rfc822(data), policy=email.policy.default)
    if msg.get_content_type() != "multipart/mixed" or msg.get_boundary() != BOUNDARY:
        raise AssertionError(f"not multipart/mixed with our boundary: {msg['Content-Type']}")
    if msg.defects:
        raise AssertionError(f"message defects: {msg.defects}")
    for part in msg.iter_parts():
        if part.defects:
            raise AssertionError(f"part defects: {part.defects}")
    return msg


def munpack(data: bytes, into: pathlib.Path, keep_both: bool = False) -> dict[str, bytes]:
    """The attachments as the mpack tool unpacks them: name to content. With `keep_both`
    a second part of a name already written gets a name of its own (NAME.1) instead of
    overwriting it."""
    if shutil.which("munpack") is None:
        raise unittest.SkipTest("munpack (Debian package mpack) is not installed")
    into.mkdir(parents=True, exist_ok=True)
    source = into / "message.eml"
    source.write_bytes(as_rfc822(data))
    out = into / "out"
    out.mkdir()
    done = subprocess.run(["munpack", *([] if keep_both else ["-f"]), "-q", "-C", str(out),
                           str(source)],
                          capture_output=True, timeout=TIMEOUT)
    if done.returncode != 0:
        raise AssertionError(f"munpack failed: {done.stderr!r}")
    return {p.name: p.read_bytes() for p in out.iterdir() if p.is_file()}


def run_unpack_script(data: bytes, tmp: pathlib.Path) -> tuple[subprocess.CompletedProcess,
                                                              pathlib.Path]:
    """scripts/unpack.py run on `data`, saved as HEIMNETZ.IPS in `tmp`: the finished process
    and the directory it was told to unpack into."""
    source = tmp / "HEIMNETZ.IPS"
    source.write_bytes(data)
    out = tmp / "parts"
    done = subprocess.run([sys.executable, str(SOURCE_DIR / "scripts" / "unpack.py"),
                           str(source), str(out)], capture_output=True, text=True,
                          timeout=TIMEOUT)
    return done, out


def check_length(data: bytes) -> int:
    """Checks that LEN: counts the bytes after the header's empty line; returns it."""
    lines, body = split_xp(data)
    value = header_value(lines, b"LEN")
    if value is None:
        raise AssertionError("message has no LEN: line")
    if int(value) != len(body):
        raise AssertionError(f"LEN: {int(value)} but the body holds {len(body)} bytes")
    return len(body)


def expected_message(header: list[bytes], text: bytes, charset: bytes, encoding: bytes,
                     parts: list[bytes] = ()) -> bytes:
    """The whole message that a run delivers for a message that was not multipart: XP's
    header lines as given, the MIME lines, the text part, the attachment parts, the end."""
    crlf = b"\r\n"
    return (crlf.join(header) + crlf +
            b"U-MIME-Version: 1.0\r\n"
            b'U-Content-Type: multipart/mixed; boundary="Next_Part_KORVAXI"\r\n'
            b"X-XP-Boundary: Next_Part_KORVAXI\r\n"
            b"\r\n"
            b"This is a multi-part message in MIME format.\r\n"
            b"--Next_Part_KORVAXI\r\n"
            b"Content-Type: text/plain; charset=" + charset + b"\r\n"
            b"Content-Transfer-Encoding: " + encoding + b"\r\n"
            b"\r\n" + text + b"".join(parts) + b"--Next_Part_KORVAXI--\r\n")


ATTR_CHARS = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$&+-.^_`|~")


def name_parameters(name: str) -> tuple[bytes, bytes]:
    """The parameters that announce `name`: a plain name (printable ASCII without a quote or
    a backslash) between quotes in both; any other as RFC 2047 words of at most 45 bytes of
    whole characters in name=, and as an RFC 2231 value in filename*=."""
    if all(" " <= ch <= "~" and ch not in '"\\' for ch in name):
        return b'name="' + name.encode() + b'"', b'filename="' + name.encode() + b'"'
    words, word = [], b""
    for ch in name:
        if len(word) + len(ch.encode()) > 45:
            words.append(word)
            word = b""
        word += ch.encode()
    words.append(word)
    encoded = b" ".join(b"=?UTF-8?B?" + base64.b64encode(w) + b"?=" for w in words)
    value = b"".join(bytes([b]) if b in ATTR_CHARS else b"%%%02X" % b for b in name.encode())
    return b'name="' + encoded + b'"', b"filename*=UTF-8''" + value


def expected_part(name: bytes | str, content_type: bytes, data: bytes) -> bytes:
    """One attachment part: its header, an empty line, base64 in lines of 72, an empty line.
    `name` is the name told to the recipient (bytes: plain ASCII)."""
    encoded = base64.b64encode(data)
    lines = b"".join(encoded[i:i + 72] + b"\r\n" for i in range(0, len(encoded), 72))
    name_param, filename_param = name_parameters(name if isinstance(name, str) else
                                                 name.decode("ascii"))
    return (b"--Next_Part_KORVAXI\r\n"
            b'Content-Type: ' + content_type + b'; ' + name_param + b'\r\n'
            b"Content-Transfer-Encoding: base64\r\n"
            b'Content-Disposition: attachment; ' + filename_param + b'\r\n'
            b"\r\n" + lines + (b"\r\n" if data else b""))


def with_new_mid(expected: bytes, delivered: bytes, domain: bytes) -> bytes:
    """`expected` with its line "MID: <new>" replaced by the delivered MID: line, after
    checking that one was generated afresh: kvxm, up to five digits, a dot, seven digits."""
    pattern = rb"^MID: kvxm\d{1,5}\.\d{7}@" + re.escape(domain) + rb"(?=\r$)"
    mid = re.search(pattern, delivered, re.M)
    if mid is None:
        raise AssertionError("no regenerated MID: line in the delivered message")
    return expected.replace(b"MID: <new>", mid.group(0))


def sample_header(length: int) -> list[bytes]:
    """The header lines that the bundled sample delivers (its KORVAXI.INI drops
    U-X-Priority, adds U-X-Attached-With and converts to ISO-8859-1), LEN: as given."""
    return [
        b"EMP: anna.schmidt@heimnetz.example",
        b"ABS: bernd.mueller@heimnetz.example (Bernd Mueller)",
        b"BET: Fotos vom Wochenende",
        b"EDA: 20261221183000W+1",
        b"MID: <new>",
        b"LEN: %d" % length,
        b"X-XP-BOX: HEIMNETZ",
        b"CHARSET: ISO1",
        b"U-X-Attached-With: KORVAXI v1.28",
    ]


def main() -> None:
    """Runs the calling test module's tests (for `python3 FILE`); fails when a test left a
    process of a terminal behind (they are killed all the same)."""
    if shutil.which("tmux") is None:
        print("tmux is not installed", file=sys.stderr)
        sys.exit(1)
    program = unittest.main(module="__main__", verbosity=2, exit=False)
    left = TmuxServer.leftovers()
    TmuxServer.close_all()
    kill_processes(left)
    if left:
        print(f"tests left processes behind: {left}", file=sys.stderr)
        sys.exit(1)
    sys.exit(not program.result.wasSuccessful())
