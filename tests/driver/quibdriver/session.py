"""A desktop test's processes, its waits and its failures.

    with Session("openbox, win") as s:
        display = s.start_xvfb()                  # its own X server, DISPLAY set in s.env
        x = s.x()                                  # an X connection whose events wake s.wait
        s.start_openbox()
        game = s.start_game([doreruda])
        s.wait("the intro", lambda: x.find(title="..."))
        game.wait_exit(0)

Every wait sleeps in select() on what can change its answer: the X connection, the game's process
(a pidfd), and the lines the helpers and the game print (read by threads). None sleeps a fixed time.
A wait that runs out fails with what it waited for and, where given, what it saw; `Failure` then
reaches `Session.__exit__`, which prints the end of every log in the work folder and ends every
process the session started (each in a process group of its own), whatever happened.
"""

from __future__ import annotations

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from typing import Callable, Iterable, TypeVar

T = TypeVar("T")

# Every wait gives up after this long: long enough for a machine under load. QUIB_E2E_SLOW multiplies
# it, for slower runs (valgrind).
PATIENCE = 30.0 * float(os.environ.get("QUIB_E2E_SLOW", "1"))
# A wait whose answer no event announces (a picture being drawn) looks again this often.
LOOK_AGAIN = 0.1


# Each process the driver starts is killed when the driver itself dies, even by a signal it cannot
# catch (CTest's time-out): otherwise a browser or an X server would run on after a killed test.
# setpriv (util-linux, on every Debian) sets the parent-death signal and then runs the program. The
# signal comes when the thread that started the process ends: start processes from the main thread.
ENDS_WITH_THE_DRIVER = ["setpriv", "--pdeathsig", "KILL", "--"]


class Failure(Exception):
    """What a test saw go wrong; reported once, with the logs."""


def fail(message: str) -> None:
    raise Failure(message)


class Process:
    """A process the session started: its own process group, its output in a log file, and, when
    `lines` is asked for, each line of that output kept for waits."""

    def __init__(self, session: "Session", name: str, argv: list[str], env: dict[str, str],
                 lines: bool, stdin=subprocess.DEVNULL, pass_fds: Iterable[int] = ()):
        self.session = session
        self.name = name
        self.argv = argv
        self.log_path = os.path.join(session.work, f"{name}.log")
        self.lines: list[str] = []
        self._log = open(self.log_path, "wb")
        self.popen = subprocess.Popen([*ENDS_WITH_THE_DRIVER, *argv], env=env, stdin=stdin,
                                      stdout=subprocess.PIPE if lines else self._log,
                                      stderr=subprocess.STDOUT, start_new_session=True,
                                      pass_fds=tuple(pass_fds))
        self.pid = self.popen.pid
        self.status: int | None = None
        try:
            self.pidfd = os.pidfd_open(self.pid)
        except (AttributeError, OSError):
            self.pidfd = None  # a kernel without pidfds: waits look again now and then
        self._reader = None
        if lines:
            self._reader = threading.Thread(target=self._read, daemon=True)
            self._reader.start()

    def _read(self):
        for raw in iter(self.popen.stdout.readline, b""):
            self._log.write(raw)
            self._log.flush()
            self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
            self.session.wake()
        self.session.wake()

    def drained(self):
        """Waits until every line the process wrote before it ended has been read."""
        if self._reader:
            self._reader.join(PATIENCE)

    def running(self) -> bool:
        if self.status is None:
            status = self.popen.poll()
            if status is not None:
                self.status = status
        return self.status is None

    def line(self, pattern: str, start: int = 0) -> tuple[int, re.Match] | None:
        """The first line from line `start` on that matches: (its number, the match)."""
        expression = re.compile(pattern)
        for number in range(start, len(self.lines)):
            found = expression.search(self.lines[number])
            if found:
                return number, found
        return None

    def wait_line(self, pattern: str, start: int = 0, what: str | None = None) -> tuple[int, re.Match]:
        """Waits for a line from line `start` on to match the regular expression."""
        return self.session.wait(what or f"a line of {self.name} matching /{pattern}/",
                                 lambda: self.line(pattern, start), alive=self)

    def mark(self) -> int:
        """The number of lines read so far, for a later wait to start from."""
        return len(self.lines)

    def wait_exit(self, want: int | None = 0) -> int:
        """Waits until the process ends; fails unless its status is `want` (None: any)."""
        self.session.wait(f"the end of {self.name}", lambda: not self.running(), alive=False)
        self.drained()
        if want is not None and self.status != want:
            fail(f"{self.name} exited with status {self.status}, expected {want}")
        return self.status

    def stop(self):
        if self.running():
            try:
                os.killpg(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.popen.wait(5)
            except subprocess.TimeoutExpired:
                pass
        # Whatever it left in its group goes too (a helper's children).
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            self.popen.wait(5)
        except subprocess.TimeoutExpired:
            pass
        if self.pidfd is not None:
            os.close(self.pidfd)
            self.pidfd = None
        if self._reader:
            self._reader.join(5)
        self._log.close()


class Session:
    """One test's work folder, processes, waits and report."""

    def __init__(self, what: str):
        self.what = what
        self.work = tempfile.mkdtemp(prefix="quib-e2e-")
        self.env = dict(os.environ)
        self.processes: list[Process] = []
        self.game: Process | None = None
        self._wake_read, self._wake_write = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
        # What else a wait listens to: fd -> the function that takes in what arrived there.
        self._sources: dict[int, Callable[[], None]] = {}
        self._x = []
        self.started = time.monotonic()
        self.journal = open(os.path.join(self.work, "steps.log"), "w", encoding="utf-8")

    # --- The end.

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, kind, error, trace) -> bool:
        failed = kind is not None
        if isinstance(error, Failure):
            print(f"FAIL ({self.what}): {error}", file=sys.stderr)
        elif failed and not issubclass(kind, (SystemExit, KeyboardInterrupt)):
            print(f"FAIL ({self.what}): the driver broke:", file=sys.stderr)
        if failed:
            self.shot("failed")
        self.close(show_logs=failed)
        if isinstance(error, Failure):
            sys.exit(1)
        return False

    def close(self, show_logs: bool = False):
        for connection in self._x:
            connection.disconnect()
        self._x.clear()
        for process in reversed(self.processes):
            process.stop()
        self.journal.close()
        if show_logs:
            for name in sorted(os.listdir(self.work)):
                path = os.path.join(self.work, name)
                if name.endswith(".log") and os.path.getsize(path):
                    with open(path, "rb") as log:
                        tail = log.read().decode("utf-8", "replace").splitlines()[-40:]
                    print(f"--- {name}, its end:", *tail, sep="\n", file=sys.stderr)
        os.close(self._wake_read)
        os.close(self._wake_write)
        if os.environ.get("QUIB_E2E_KEEP"):
            print(f"(the work folder is kept: {self.work})", file=sys.stderr)
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    def note(self, text: str):
        """One line of what the test did, shown with the logs when it fails."""
        self.journal.write(f"{time.monotonic() - self.started:7.2f}s: {text}\n")
        self.journal.flush()

    def shot(self, name: str):
        """The whole screen into $QUIB_E2E_SHOTS as a PNG, when that names a folder; nothing checks it."""
        folder = os.environ.get("QUIB_E2E_SHOTS")
        if folder and self._x:
            safe = re.sub(r"[^a-zA-Z0-9]", "-", f"{self.what} {name}")
            try:
                self._x[0].screenshot(os.path.join(folder, f"{safe}.png"))
            except Exception as error:  # a screenshot is for a person: never a failure of its own
                print(f"(no screenshot: {error})", file=sys.stderr)

    # --- Waiting.

    def wake(self):
        try:
            os.write(self._wake_write, b".")
        except BlockingIOError:
            pass  # a wake-up is already waiting

    def listen(self, fd: int, take: Callable[[], None]):
        """Wakes every wait when `fd` can be read, and calls `take` then."""
        self._sources[fd] = take

    def forget(self, fd: int):
        self._sources.pop(fd, None)

    def wait(self, what: str, condition: Callable[[], T], timeout: float | None = None,
             alive: Process | None | bool = True, seen: Callable[[], str] | None = None,
             look_again: float | None = None) -> T:
        """Waits until `condition()` returns something true, and returns it. Fails when `timeout`
        (PATIENCE by default) runs out, with `seen()` telling what was there instead, or as soon as
        the process `alive` (the game, by default; False: none) has ended. `look_again` asks the
        condition again that often even without an event, for a thing no event announces."""
        deadline = time.monotonic() + (PATIENCE if timeout is None else timeout)
        watched = self.game if alive is True else (alive or None)
        while True:
            self._take_in()
            result = condition()
            if result:
                return result
            if watched is not None and not watched.running():
                # What it wrote just before it ended may still be on its way to the reader: the
                # game's last protocol lines come as it ends, with the closing of its last box.
                watched.drained()
                self._take_in()
                result = condition()
                if result:
                    return result
                fail(f"{watched.name} stopped (status {watched.status}) while waiting for {what}"
                     + (f"; {seen()}" if seen else ""))
            left = deadline - time.monotonic()
            if left <= 0:
                fail(f"{what} did not happen within {PATIENCE if timeout is None else timeout:.0f} s"
                     + (f"; {seen()}" if seen else ""))
            fds = [self._wake_read, *self._sources]
            if watched is not None and watched.pidfd is not None:
                fds.append(watched.pidfd)
            pause = min(left, look_again or LOOK_AGAIN)
            if watched is not None and watched.pidfd is None:
                pause = min(pause, LOOK_AGAIN)
            select.select(fds, [], [], pause)

    def _take_in(self):
        try:
            while os.read(self._wake_read, 4096):
                pass
        except BlockingIOError:
            pass
        for take in list(self._sources.values()):
            take()

    # --- Processes.

    def start(self, name: str, argv: list[str], env: dict[str, str] | None = None, lines: bool = False,
              **options) -> Process:
        """A helper (server, window manager, compositor), ended with its group at the end. Its output
        goes to NAME.log (NAME-2.log for a second of the name, and so on)."""
        taken = sum(1 for p in self.processes if p.name == name or p.name.startswith(f"{name}-"))
        name = f"{name}-{taken + 1}" if taken else name
        process = Process(self, name, argv, self.env if env is None else env, lines, **options)
        self.processes.append(process)
        self.note(f"started {name}: {' '.join(argv)}")
        return process

    def start_game(self, argv: list[str], env: dict[str, str] | None = None, wrapper: list[str] | None = None,
                   lines: bool = False) -> Process:
        """The game, under `wrapper` (default: the words of QUIB_E2E_WRAPPER); its output in game.log.
        Every wait from now on fails as soon as it ends."""
        if wrapper is None:
            wrapper = os.environ.get("QUIB_E2E_WRAPPER", "").split()
        self.game = self.start("game", [*wrapper, *argv], env, lines)
        return self.game

    def start_xvfb(self, screen: str = "1600x1200x24") -> str:
        """Its own Xvfb (-noreset: probes come and go before the game connects); sets DISPLAY in
        self.env and returns it."""
        read, write = os.pipe()
        xvfb = self.start("xvfb", ["Xvfb", "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp",
                                   "-noreset"], pass_fds=[write])
        os.close(write)
        number = b""
        os.set_blocking(read, False)

        def have_number():
            nonlocal number
            try:
                while chunk := os.read(read, 64):
                    number += chunk
            except BlockingIOError:
                pass
            return number.endswith(b"\n")

        self.listen(read, lambda: None)
        try:
            self.wait("the start of Xvfb", have_number, alive=xvfb)
        finally:
            self.forget(read)
            os.close(read)
        display = f":{number.decode().strip()}"
        self.env["DISPLAY"] = display
        self.note(f"Xvfb on {display}")
        return display

    def x(self, display: str | None = None):
        """An X connection to this session's server (or another), its events waking every wait."""
        from .x11 import XConnection
        connection = XConnection(self, display or self.env["DISPLAY"])
        self._x.append(connection)
        self.listen(connection.fileno(), connection.take_in)
        return connection

    def start_openbox(self, x, title_points: int | None = None) -> Process:
        """openbox with Debian's own configuration, once it manages the display; with `title_points`
        (default: QUIB_E2E_TITLE_POINTS) its frames' titles at that many points, in bold."""
        config = "/etc/xdg/openbox/rc.xml"
        points = title_points or os.environ.get("QUIB_E2E_TITLE_POINTS")
        if points:
            with open(config, encoding="utf-8") as source:
                text = source.read()
            # The same configuration with both windows' title fonts changed.
            def bold(font: re.Match) -> str:
                part = re.sub(r"<size>\d+</size>", f"<size>{points}</size>", font.group(0))
                return re.sub(r"<weight>[a-z]+</weight>", "<weight>bold</weight>", part)
            changed, count = re.subn(r'<font place="(Active|Inactive)Window">.*?</font>', bold, text, flags=re.S)
            if count != 2 or f"<size>{points}</size>" not in changed:
                fail("openbox's configuration sets no title font for active and inactive windows")
            config = os.path.join(self.work, "rc.xml")
            with open(config, "w", encoding="utf-8") as out:
                out.write(changed)
        openbox = self.start("openbox", ["openbox", "--config-file", config, "--sm-disable"],
                             env={**self.env, "HOME": self.work})
        # It names itself on the root window early, and lists its clients once it has taken in the
        # windows already there. Even then a window mapped at once was at times left unmanaged: it is
        # ready once it has framed a window of the driver's own (which asks again while it is not).
        self.wait("the start of openbox",
                  lambda: x.window_manager() and x.property(x.root.id, "_NET_CLIENT_LIST") is not None, alive=openbox)
        probe = x.make_window("quib-driver probe", 64, 64)

        def framed():
            if x.managed(probe.id):
                return True
            self.note("openbox has not framed its first window: it is asked again")
            probe.map()
            x.display.sync()
            return False
        self.wait("openbox framing its first window", framed, alive=openbox, look_again=0.5)
        probe.destroy()
        x.display.sync()
        self.wait("openbox letting its first window go", lambda: not x.find(title="quib-driver probe"), alive=openbox)
        return openbox
