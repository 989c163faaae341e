#!/usr/bin/env python3
"""With no display to reach, the game says so in one line on standard error and ends with status 1:
no abort, no core dump. When the display is there but the toolkit cannot start for another reason
(out of memory, out of file descriptors, its platform plug-in missing), or the screen is one it
cannot draw on (8 bits a pixel), the line says that instead, in the toolkit's own words.

    nodisplay.py DORERUDA
QUIB_E2E_NO_LIMITS=1 leaves out the rows under an address-space or file-descriptor limit (for the
sanitizers' build: they need memory and descriptors of their own).
"""

import os
import re
import resource
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "driver"))

from quibdriver.session import PATIENCE, Session  # noqa: E402
from quibdriver.walkthrough import load  # noqa: E402

EXECUTABLE = load().app.executable
NO_LIMITS = os.environ.get("QUIB_E2E_NO_LIMITS") == "1"


class Cases:
    def __init__(self, session: Session, game: str):
        self.session = session
        self.game = game
        self.failures = 0

    def expect_line(self, case: str, line: str, env: dict[str, str] | None = None, args: tuple[str, ...] = (),
                    limit: tuple[int, int] | None = None):
        """Runs the game in exactly this environment (under this limit, with no file descriptor
        beyond the standard three), with these arguments, and expects status 1 and one line on
        standard error that matches the regular expression `line`."""
        environment = {"HOME": self.session.work, "XDG_RUNTIME_DIR": self.session.work, **(env or {})}

        def limited():
            if limit:
                resource.setrlimit(limit[0], (limit[1], limit[1]))
        try:
            done = subprocess.run([self.game, *args], env=environment, stdin=subprocess.DEVNULL,
                                  capture_output=True, preexec_fn=limited, close_fds=True, timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            return self.complain(case, f"still running after {PATIENCE:.0f} s")
        err = done.stderr.decode("utf-8", "replace")
        if done.returncode != 1:
            return self.complain(case, f"status {done.returncode}, expected 1: {err}")
        if done.stdout:
            return self.complain(case, f"printed on standard output: {done.stdout.decode('utf-8', 'replace')}")
        if len(err.splitlines()) != 1 or not err.endswith("\n") or not re.search(line, err):
            return self.complain(case, f"standard error was not the one line '{line}': {err}")
        print(f"PASS ({case}): {err.strip()}")

    def complain(self, case: str, message: str):
        print(f"FAIL ({case}): {message}", file=sys.stderr)
        self.failures += 1

    def expect_no_display(self, case: str, env: dict[str, str] | None = None, args: tuple[str, ...] = ()):
        self.expect_line(case, f"^{EXECUTABLE}: cannot open the display", env, args)


def main(game: str):
    with Session("no display") as session:
        cases = Cases(session, game)
        no_display = cases.expect_no_display
        # A display number no server listens on.
        absent = f":{90000 + os.getpid() % 9000}"
        wayland = "absent-wayland-0"
        no_display("neither DISPLAY nor WAYLAND_DISPLAY")
        no_display("DISPLAY names no server", {"DISPLAY": absent})
        no_display("WAYLAND_DISPLAY names no compositor", {"WAYLAND_DISPLAY": wayland})
        no_display("both name nothing", {"DISPLAY": absent, "WAYLAND_DISPLAY": wayland})
        no_display("a Wayland session without its compositor", {"XDG_SESSION_TYPE": "wayland", "WAYLAND_DISPLAY": wayland})
        no_display("QT_QPA_PLATFORM=xcb", {"QT_QPA_PLATFORM": "xcb", "DISPLAY": absent})
        no_display("QT_QPA_PLATFORM=wayland", {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": wayland})
        # Arguments that would give the toolkit a display or a platform change nothing either.
        no_display("with Qt's -platform offscreen", args=("-platform", "offscreen"))
        no_display("with Qt's -display", {"DISPLAY": absent}, ("-display", ":0"))

        # The display is there; the toolkit cannot start, or cannot draw on it.
        display = session.start_xvfb("640x480x24")
        if not NO_LIMITS:
            # Just below what the game needs to load its platform plug-in and start its threads (the
            # dynamic loader alone maps about 70 MiB).
            cases.expect_line("an address-space limit of 86 MiB",
                              f"^{EXECUTABLE}: cannot start: .*(Thread creation error|Could not load the Qt platform plugin)",
                              {"DISPLAY": display}, limit=(resource.RLIMIT_AS, 88064 * 1024))
            cases.expect_line("four file descriptors",
                              f"^{EXECUTABLE}: cannot start: .*Too many open files.*no Qt platform plugin could be initialized",
                              {"DISPLAY": display}, limit=(resource.RLIMIT_NOFILE, 4))
        cases.expect_line("a platform plug-in that is not installed",
                          f'^{EXECUTABLE}: cannot start: Could not find the Qt platform plugin "nowhere".*'
                          "no Qt platform plugin could be initialized",
                          {"DISPLAY": display, "QT_QPA_PLATFORM": "nowhere"})
        display = session.start_xvfb("640x480x8")
        cases.expect_line("an 8-bit screen", f"^{EXECUTABLE}: cannot draw on this display: its screen has 8 bits a pixel",
                          {"DISPLAY": display, "QT_QPA_PLATFORM": "xcb"})
    sys.exit(cases.failures > 0)


if __name__ == "__main__":
    main(*sys.argv[1:])
