"""Wine, as the desktop tests run a Windows program under it: a home folder, XDG folders and a Wine
prefix of the test's own, with Wine's menu builder off, so that the real home folder is left
untouched (and checked); Wine's own programs run to their end (wineboot, `wineserver -w`, reg, an
installer); a Windows message box read through its controls (tests/windows/readbox.c); and the X
server's clipboard, which is Wine's too, read with each copy the keys make.

    wine = Wine(session)            # HOME, XDG_*, WINEPREFIX... set in session.env
    with wine:                      # at the end, every Windows process of the prefix ends
        wine.boot()                 # wineboot --init, then the prefix's processes end
        status, out = wine.run("reg", ["wine", "reg", "query", key])
        clipboard = Clipboard(session)
        text = clipboard.copy(x, "ctrl+a", "ctrl+c", want=story)
        wine.homes_untouched()      # fails if the real home changed or the menu builder wrote

Every wait here is on an event: a process's end (its pidfd), a change of the clipboard's owner or
its owner's answer (X events); none sleeps a fixed time.
"""

from __future__ import annotations

import os
import pwd
import select
import signal
import subprocess
import time

from Xlib import X
from Xlib.ext import xfixes

from .session import ENDS_WITH_THE_DRIVER, PATIENCE, Failure, Session, fail
from .x11 import connect

# Where Wine and its menu builder write below a home folder: the prefix first, then the menus, icons,
# MIME types and caches the menu builder makes.
WINE_WRITES = (".wine", ".local/share/applications", ".local/share/icons", ".local/share/mime",
               ".local/share/desktop-directories", ".config/menus", ".cache/wine")
# Making a prefix, installing or removing a program under load takes longer than any wait on a
# window; a Wine program that has not ended by then hangs.
RUN_PATIENCE = 10 * PATIENCE
# How often a request for the clipboard's text is made again while it goes unanswered.
ASK_AGAIN = 1.0


def newer(path: str, since: int) -> str | None:
    """The first file or folder at or below `path` changed after `since` (nanoseconds), if any."""
    try:
        if os.lstat(path).st_mtime_ns > since:
            return path
    except OSError:
        return None
    for folder, folders, files in os.walk(path):
        for name in folders + files:
            try:
                if os.lstat(os.path.join(folder, name)).st_mtime_ns > since:
                    return os.path.join(folder, name)
            except OSError:
                continue
    return None


def first_file(path: str) -> str | None:
    for folder, _, files in os.walk(path):
        if files:
            return os.path.join(folder, files[0])
    return None


class Wine:
    """A home and a Wine prefix of the session's own, and Wine's programs run in them."""

    def __init__(self, session: Session):
        self.session = session
        env = session.env
        # The real home folder, as the environment and the user database name it.
        self.real_homes = sorted({home for home in (env.get("HOME"), pwd.getpwuid(os.getuid()).pw_dir) if home})
        marker = os.path.join(session.work, "started")
        open(marker, "w").close()
        self.since = os.stat(marker).st_mtime_ns
        self.home = os.path.join(session.work, "home")
        env.update(HOME=self.home, XDG_CONFIG_HOME=f"{self.home}/.config", XDG_DATA_HOME=f"{self.home}/.local/share",
                   XDG_CACHE_HOME=f"{self.home}/.cache", XDG_STATE_HOME=f"{self.home}/.local/state")
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            os.makedirs(env[name])
        self.prefix = os.path.join(session.work, "wineprefix")
        # No Mono or Gecko to offer: a Qt program needs neither, and their installers would open
        # dialogs. No menu builder: it would copy every shortcut and file type into the desktop's menus.
        env.update(WINEPREFIX=self.prefix, WINEARCH="win64", WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        # A Windows Qt would look for a platform plug-in of this name, which only Linux has.
        env.pop("QT_QPA_PLATFORM", None)
        self.runs: dict[str, int] = {}

    def __enter__(self) -> "Wine":
        return self

    def __exit__(self, *_) -> bool:
        self.stop()
        return False

    # --- Wine's programs.

    def run(self, name: str, argv: list[str], timeout: float = RUN_PATIENCE) -> tuple[int, str]:
        """Runs a program to its end in its own process group (killed should the driver be), and
        returns its status and its standard output (Windows' line ends read as the X server's). Its
        standard error goes to NAME.log, shown if the test fails. Standard output goes to a file,
        not a pipe: the Windows processes a Wine program starts may hold it open long after."""
        self.runs[name] = self.runs.get(name, 0) + 1
        base = os.path.join(self.session.work, name if self.runs[name] == 1 else f"{name}-{self.runs[name]}")
        self.session.note(f"run: {' '.join(argv)}")
        with open(f"{base}.out", "wb") as out, open(f"{base}.log", "wb") as err:
            process = subprocess.Popen([*ENDS_WITH_THE_DRIVER, *argv], env=self.session.env, stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=err, start_new_session=True)
        pidfd = os.pidfd_open(process.pid)
        try:
            if not select.select([pidfd], [], [], timeout)[0]:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait()
                fail(f"{name} ({' '.join(argv)}) did not end within {timeout:.0f} s")
        finally:
            os.close(pidfd)
        status = process.wait()
        with open(f"{base}.out", "rb") as out:
            return status, out.read().decode("utf-8", "replace").replace("\r", "")

    def settle(self):
        """Waits until every process of the prefix has ended and the Wine server with them."""
        self.run("wineserver", ["wineserver", "-w"])

    def boot(self, how: str = "--init"):
        """Makes the prefix (`--restart`: starts Windows again, as after a reboot), and waits until
        every process that started has ended."""
        status, _ = self.run("wineboot", ["wineboot", how])
        if status:
            fail(f"wineboot {how} failed with status {status}")
        self.settle()

    def stop(self):
        """Ends the Wine server and every Windows process of the prefix; never fails."""
        for argv in (["wineserver", "-k"], ["wineserver", "-w"]):
            try:
                self.run("wineserver-stop", argv, timeout=PATIENCE)
            except Failure as error:
                print(f"(Wine did not stop: {error})")

    # --- What Wine writes.

    def homes_untouched(self):
        """Fails if anything Wine or its menu builder makes changed in the real home folder since the
        session began, or if the menu builder wrote into the session's own home."""
        for home in self.real_homes:
            if os.path.isdir(home) and home != self.home:
                for place in WINE_WRITES:
                    changed = newer(os.path.join(home, place), self.since)
                    if changed:
                        fail(f"the real home folder was written to: {changed}")
        for place in WINE_WRITES[1:]:
            made = first_file(os.path.join(self.home, place))
            if made:
                fail(f"Wine's menu builder wrote {made}")

    # --- Windows' own view of a window.

    def read_box(self, readbox: str, title: str) -> list[str]:
        """The message box with this title as readbox.exe reads it through its controls ("Title: ...",
        then "KIND: TEXT" for each control with a text); read again until readbox.exe finds it."""
        read: list[str] = []

        def found():
            nonlocal read
            status, out = self.run("readbox", ["wine", readbox, title])
            read = out.splitlines()
            return read if status == 0 and read else None
        return self.session.wait(f"readbox.exe reading the box '{title}'", found,
                                 seen=lambda: f"it read {read}")


class Clipboard:
    """The X server's clipboard (the CLIPBOARD selection), as a program under Wine and a Linux one
    both use it: each change of its owner (an XFixes event) wakes the session's waits, and its text
    is asked of its owner (ConvertSelection to UTF8_STRING), whose answer is an event too."""

    def __init__(self, session: Session, name: str | None = None):
        self.session = session
        self.display = connect(name or session.env["DISPLAY"])
        if not self.display.has_extension("XFIXES"):
            fail("the X server has no XFIXES extension: the clipboard's changes cannot be followed")
        self.display.xfixes_query_version()
        # (python-xlib makes a class of its own for each connection's extension events.)
        self.owner_changed = self.display.query_extension("XFIXES").first_event + xfixes.XFixesSelectionNotify
        root = self.display.screen().root
        self.selection = self.display.intern_atom("CLIPBOARD")
        self.text_type = self.display.intern_atom("UTF8_STRING")
        self.incr = self.display.intern_atom("INCR")
        self.reads = 0
        self.window = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly, X.CopyFromParent)
        self.display.xfixes_select_selection_input(root, self.selection, xfixes.XFixesSetSelectionOwnerNotifyMask)
        self.display.sync()
        self.changes = 0  # how many times the clipboard has had a new owner
        self.answers: set[int] = set()  # the properties the owner answered with (0: refused)
        session.listen(self.display.fileno(), self.take_in)
        # Closed with the session's X connections, before its X servers end.
        session._x.append(self)

    def disconnect(self):
        self.session.forget(self.display.fileno())
        try:
            self.display.close()
        except Exception:
            pass

    def take_in(self):
        while self.display.pending_events():
            event = self.display.next_event()
            if (event.type == self.owner_changed and event.sub_code == xfixes.XFixesSetSelectionOwnerNotify
                    and event.selection == self.selection):
                self.changes += 1
            elif event.type == X.SelectionNotify and event.requestor.id == self.window.id:
                self.answers.add(event.property)

    def read(self) -> str | None:
        """The clipboard's text as its owner gives it now; None if it has no owner or no text. Wine's
        clipboard at times leaves its answer unsent until it next has something to do for the X
        server (under load its trace said it had sent it, and none came): the request is made again
        each second until one is answered. Each reading has a property of its own, so that a late
        answer to an earlier one is not taken for its own."""
        self.reads += 1
        into = self.display.intern_atom(f"QUIB_DRIVER_CLIPBOARD_{self.reads}")
        self.answers.clear()
        asked, last = 0, 0.0

        def answered():
            nonlocal asked, last
            if into in self.answers or 0 in self.answers:
                return True
            if time.monotonic() - last >= ASK_AGAIN:
                self.window.convert_selection(self.selection, self.text_type, into, X.CurrentTime)
                self.display.flush()
                asked, last = asked + 1, time.monotonic()
            return False
        self.session.wait("the clipboard's owner giving its text", answered, look_again=ASK_AGAIN,
                          seen=lambda: f"{asked} requests went unanswered")
        if asked > 1:
            self.session.note(f"the clipboard's owner answered after {asked} requests")
        if into not in self.answers:
            return None
        reply = self.window.get_full_property(into, X.AnyPropertyType)
        self.window.delete_property(into)
        if reply is None:
            return None
        if reply.property_type == self.incr:
            fail("the clipboard's owner gives its text in parts (INCR), which the driver does not read")
        value = reply.value
        return (value if isinstance(value, bytes) else bytes(value)).decode("utf-8", "replace").replace("\r", "")

    def copy(self, x, *chords: str, want: str | None = None, what: str = "a copy") -> str:
        """Presses the key chords (x.key names: "ctrl+c", "shift+End") one after the other, waits for
        the copy they make (the clipboard's next owner) and returns its text; with `want`, fails at
        once unless that is the text."""
        self.take_in()
        start = self.changes
        for chord in chords:
            x.key(chord)
        self.session.wait(f"{what} on the clipboard after {' '.join(chords)}", lambda: self.changes > start,
                          seen=lambda: "the clipboard has no new owner")
        text = self.read()
        self.session.note(f"{what} copied (the clipboard changed owner {self.changes - start} times)")
        if text is None:
            fail(f"{what}: the clipboard's new owner gives no text")
        if want is not None and text != want:
            fail(f"{what}: the clipboard holds {text!r}, expected {want!r}")
        return text
