#!/usr/bin/env python3
"""With no display to reach, the game says so in one line on standard error and ends with status 1:
no abort, no core dump. When the display is there but the toolkit cannot start for another reason
(its platform plug-in missing), or the screen is one it cannot draw on (8 bits a pixel), the line
says that instead, in the toolkit's own words; below the address space and descriptors it needs,
under a scale that is no number or leaves no room for its windows, under a platform that would
listen on the network, or on a display that never answers, in the game's.

    nodisplay.py DORERUDA
QUIB_E2E_NO_LIMITS=1 leaves out the rows under an address-space or file-descriptor limit (for the
sanitizers' build: they need memory and descriptors of their own).
"""

import os
import re
import resource
import socket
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
            # Below what the game needs to start, under an address-space or descriptor limit, it says
            # so before the toolkit starts, at every point: these are where the toolkit once hung or
            # crashed instead (in its X event thread, in fontconfig, joining the session bus, waiting
            # for the first window's buffers), their neighbours, and the edges of each band. (Below
            # about 76 MiB the dynamic loader itself fails, before the game runs: status 127.)
            for mib in (80, 86, 95, 96, 97, 98, 100, 104, 105, 106, 107, 108, 109, 110, 111, 115):
                cases.expect_line(f"an address-space limit of {mib} MiB",
                                  f"^{EXECUTABLE}: cannot start: its address space is limited to {mib} MiB "
                                  r"\(ulimit -v\), and it needs at least [0-9]+ MiB$",
                                  {"DISPLAY": display}, limit=(resource.RLIMIT_AS, mib * 1024 * 1024))
            for files in (4, 5, 6, 7, 8, 9, 12, 16, 19):
                cases.expect_line(f"a limit of {files} file descriptors",
                                  f"^{EXECUTABLE}: cannot start: it may open only {files} files at once "
                                  r"\(ulimit -n\), and it needs at least [0-9]+$",
                                  {"DISPLAY": display}, limit=(resource.RLIMIT_NOFILE, files))
        # Scales the toolkit would take silently: no window at all, one far larger than the screen.
        for variable, value in (("QT_SCALE_FACTOR", "0"), ("QT_SCALE_FACTOR", "-1"), ("QT_SCALE_FACTOR", "abc"),
                                ("QT_SCALE_FACTOR", "nan"), ("QT_SCALE_FACTOR", "inf"), ("QT_SCALE_FACTOR", "1e999"),
                                ("QT_SCREEN_SCALE_FACTORS", "0"), ("QT_SCREEN_SCALE_FACTORS", "1;screen=-2"),
                                ("QT_SCREEN_SCALE_FACTORS", "big"), ("QT_FONT_DPI", "0"), ("QT_FONT_DPI", "-96"),
                                ("QT_FONT_DPI", "abc")):
            cases.expect_line(f"{variable}={value}", f'^{EXECUTABLE}: cannot start: {variable} "{re.escape(value)}" is not ',
                              {"DISPLAY": display, variable: value})
        # Scales the toolkit takes that put the game's windows off the 640x480 screen.
        for variable, value in (("QT_SCALE_FACTOR", "100"), ("QT_SCALE_FACTOR", "1.5"),
                                ("QT_SCREEN_SCALE_FACTORS", "4"), ("QT_FONT_DPI", "1000"), ("QT_FONT_DPI", "192")):
            cases.expect_line(f"{variable}={value} on a 640x480 screen",
                              f'^{EXECUTABLE}: cannot show its windows at this scale: with {variable} "{re.escape(value)}" '
                              "the screen has room for [0-9]+x[0-9]+ pixels",
                              {"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", variable: value})
        # A platform that would listen on the network.
        for platform in ("vnc", "VNC:size=640x480", "wayland;vnc:port=5901"):
            cases.expect_line(f"QT_QPA_PLATFORM={platform}",
                              f'^{EXECUTABLE}: cannot start: QT_QPA_PLATFORM "{re.escape(platform)}" names Qt\'s VNC platform',
                              {"DISPLAY": display, "QT_QPA_PLATFORM": platform})
        # A display that takes the connection and never answers: a listener on the loopback, at the
        # port of an X display (6000 + N), that never accepts.
        with socket.socket(socket.AF_INET) as listener:
            for port in range(6100 + os.getpid() % 800, 7000):
                try:
                    listener.bind(("127.0.0.1", port))
                    break
                except OSError:
                    continue
            listener.listen(8)
            silent = f"127.0.0.1:{listener.getsockname()[1] - 6000}"
            cases.expect_line("a display that takes the connection and never answers",
                              f'^{EXECUTABLE}: cannot open the display: DISPLAY "{silent}" took the connection '
                              "but did not answer within [0-9]+ seconds$", {"DISPLAY": silent})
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
