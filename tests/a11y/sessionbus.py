#!/usr/bin/env python3
"""What the game leaves behind, with and without a session bus, each case on an X server of its own.

- No session bus: a whole game, played with real pointer and key events, launches no bus (libdbus
  would start dbus-launch and a dbus-daemon for the display, which outlive the game, and write a
  file under ~/.dbus/), leaves no process behind, and writes nothing: its fresh HOME and XDG_*
  folders are empty afterwards. A dbus-launch of our own, first on the PATH, tells of any launch
  where Debian's is not installed; where it is, its file under ~/.dbus/ tells.
- A session bus, and a screen reader that comes after the game (the accessibility bus started and
  a screen reader announced once the intro is shown): the game joins the accessibility bus, as it
  always did, and then plays to the win, each popup checked as it opens with its first item
  selected for the screen reader, and leaves no process behind.

    sessionbus.py AT_SPI_BUS_LAUNCHER DORERUDA
"""

import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "driver"))

from quibdriver.atspi import Bus, set_flags, start_a11y_bus, start_session_bus  # noqa: E402
from quibdriver.play import PopupItems, XPlayer, walk  # noqa: E402
from quibdriver.session import Session, fail  # noqa: E402

# The variables that would lead the game to a bus, or turn its bridge on, whatever the case sets.
BUS_VARIABLES = ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON")
FOLDERS = {"home": "HOME", "config": "XDG_CONFIG_HOME", "cache": "XDG_CACHE_HOME", "data": "XDG_DATA_HOME",
           "state": "XDG_STATE_HOME", "runtime": "XDG_RUNTIME_DIR"}
# A stand-in for dbus-launch, first on the game's PATH: it tells of each launch, and launches nothing.
DBUS_LAUNCH = """#!/bin/sh
echo "dbus-launch $*" >>"{log}"
exit 1
"""


def play(session: Session, player: XPlayer):
    """The game from its intro to the win, with real pointer and key events. Each press waits until
    the box before it is destroyed (XPlayer's box_destroyed): a press once the box is off the screen
    but before its handler has resumed runs no handler, and with a screen reader listening that
    moment lasts long enough for a press to fall into it."""
    player.hand_over("click")
    player.focus_scene(press=True)
    walk(player, note=session.note)
    player.end_of_game()


def processes_with(variable: str) -> list[tuple[int, str]]:
    """Every process whose environment holds exactly this line, with its command line."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as environ:
                lines = environ.read().split(b"\0")
            if variable.encode() not in lines:
                continue
            with open(f"/proc/{name}/cmdline", "rb") as cmdline:
                found.append((int(name), cmdline.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()))
        except OSError:  # gone, or another user's
            continue
    return found


def left_behind(variable: str) -> list[str]:
    """The processes of the game's still running (each ended), by a line of the game's environment."""
    left = []
    for pid, command in processes_with(variable):
        left.append(f"a process of the game's is left: {pid} {command}")
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return left


def no_session_bus(game: str, popups: list) -> list[str]:
    """The first case; returns what went wrong after the game ended (each is reported). Its popups'
    checker, which holds each caption as shown with no item selected, goes into `popups`."""
    with Session("no session bus") as session:
        folders = {}
        for folder, variable in FOLDERS.items():
            folders[folder] = os.path.join(session.work, folder)
            os.mkdir(folders[folder], 0o700)
        bin_folder = os.path.join(session.work, "bin")
        os.mkdir(bin_folder)
        launched = os.path.join(session.work, "launched.log")
        with open(os.path.join(bin_folder, "dbus-launch"), "w") as script:
            script.write(DBUS_LAUNCH.format(log=launched))
        os.chmod(os.path.join(bin_folder, "dbus-launch"), 0o755)

        session.start_xvfb()
        x = session.x()
        env = {name: value for name, value in session.env.items() if name not in BUS_VARIABLES}
        env["PATH"] = f"{bin_folder}:{env.get('PATH', '/usr/bin:/bin')}"
        env.update({variable: folders[folder] for folder, variable in FOLDERS.items()})
        session.start_game([game], env=env)
        popups.append(PopupItems(session))
        player = XPlayer(session, x, items=popups[0], box_destroyed=True)
        player.open_intro()
        play(session, player)

        problems = []
        if os.path.exists(launched):
            with open(launched) as log:
                problems.append(f"the game launched a session bus: {log.read().strip()}")
        for folder, path in folders.items():
            written = sorted(os.path.relpath(os.path.join(top, name), path)
                             for top, dirs, files in os.walk(path) for name in dirs + files)
            if written:
                problems.append(f"the game wrote into its {folder} folder: {', '.join(written[:5])}")
        problems += left_behind(f"HOME={folders['home']}")
        for problem in problems:
            print(f"FAIL (no session bus): {problem}", file=sys.stderr)
        if not problems:
            print("PASS (no session bus): a whole game launched no bus, left no process and wrote nothing")
            print(*player.items.seen, sep="\n")
        return problems


def screen_reader_after_the_game(launcher: str, game: str, earlier: PopupItems | None):
    """The second case: each popup opens with its first item selected, the selected caption read as
    the same item's in the first case."""
    with Session("a screen reader after the game") as session:
        for name in BUS_VARIABLES:
            session.env.pop(name, None)
            os.environ.pop(name, None)
        runtime = os.path.join(session.work, "runtime")
        os.mkdir(runtime, 0o700)
        session.env["XDG_RUNTIME_DIR"] = os.environ["XDG_RUNTIME_DIR"] = runtime
        session.start_xvfb()
        x = session.x()
        start_session_bus(session)
        # What the game starts carries this; what the buses start for it does not.
        env = {**session.env, "QUIB_GAME_OF": session.work}
        if os.environ.get("QUIB_LISTENED_ASAN_OPTIONS"):  # a sanitizers' build (CMakeLists.txt says why)
            env["ASAN_OPTIONS"] = os.environ["QUIB_LISTENED_ASAN_OPTIONS"]
        session.start_game([game], env=env)
        player = XPlayer(session, x, items=PopupItems(session, selected=True, earlier=earlier),
                         box_destroyed=True)
        player.open_intro()
        # Now the screen reader: the accessibility bus, and the screen reader's flag on it.
        start_a11y_bus(session, launcher)
        bus = Bus(session)
        # A screen reader says it is there by this flag alone.
        set_flags(session, True, flags=("ScreenReaderEnabled",))
        title = player.game.app.title
        bus.wait("the game's joining the accessibility bus", lambda: bus.application(title))
        print("PASS (a screen reader after the game): the game joined the accessibility bus that started after it")
        play(session, player)
        left = left_behind(f"QUIB_GAME_OF={session.work}")
        if left:
            fail("; ".join(left))
        print("PASS (a screen reader after the game): played to the win, and left no process")
        print(*player.items.seen, sep="\n")


def main(launcher: str, game: str) -> int:
    popups = []
    try:
        problems = no_session_bus(game, popups)
    except SystemExit as ended:  # reported; the other case is still played
        problems = [ended.code]
    screen_reader_after_the_game(launcher, game, popups[0] if popups else None)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
