#!/usr/bin/env python3
"""Plays the real game on its own X server with real pointer and key events, and checks what the
X server shows: the windows, their places, every popup at the pointer with its items, every message
box, and how the process ends.

    play.py DORERUDA SCENARIO [SCALE]
    SCENARIO: win          from the intro window to "You win.", pressing things near their edges
              close-intro  close the intro window through its frame before beginning
              close-scene  begin, then close the scene window through its frame
              out-of-memory  begin, then the address space is lowered below what the game uses (or,
                           with QUIB_E2E_ROOM_KIB, to that much above it) and a thing is pressed: the
                           game ends with its one line and status 1, no other output, no core
    SCALE:    the display scale the game runs at (QT_SCALE_FACTOR), 1 by default
QUIB_E2E_WRAPPER, if set, is a command the game runs under (such as valgrind); QUIB_E2E_SLOW
multiplies every wait, for such slower runs. QUIB_E2E_DEPTH is the screen's bits a pixel (24 by
default). QUIB_E2E_SQUEEZE_MB: once the intro is shown, the game's address space may grow by no
more than this many MiB, less than any thread's stack: from then on no thread can start, and the
game must still draw everything to the win. QUIB_E2E_SQUEEZE_FILES=1: once the intro is shown, the
game may open no file descriptor more, and must still play to the win.
"""

import os
import re
import resource
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "driver"))

from quibdriver.play import XPlayer, walk  # noqa: E402
from quibdriver.session import Session, fail  # noqa: E402
from quibdriver.sockets import listening_checked  # noqa: E402
from quibdriver.walkthrough import Choose  # noqa: E402


def squeeze(pid: int, megabytes: int):
    """Lets the game's address space grow by no more than this from now on (or what it started
    under, if lower)."""
    with open(f"/proc/{pid}/status") as status:
        size = next(int(line.split()[1]) for line in status if line.startswith("VmSize:")) * 1024
    room = size + megabytes * 1024 * 1024
    soft, hard = resource.prlimit(pid, resource.RLIMIT_AS)
    if soft != resource.RLIM_INFINITY:
        room = min(room, soft)
    resource.prlimit(pid, resource.RLIMIT_AS, (room, hard))
    return room


def squeeze_files(pid: int) -> int:
    """Lets the game open no file descriptor more: the limit is its lowest free number (those it has
    open above it stay usable)."""
    used = {int(fd) for fd in os.listdir(f"/proc/{pid}/fd")}
    lowest = next(fd for fd in range(len(used) + 1) if fd not in used)
    _, hard = resource.prlimit(pid, resource.RLIMIT_NOFILE)
    resource.prlimit(pid, resource.RLIMIT_NOFILE, (lowest, hard))
    return lowest


def main(game: str, scenario: str, scale: str = "1"):
    with Session(f"{scenario} at scale {scale}") as session:
        session.start_xvfb(f"1600x1200x{os.environ.get('QUIB_E2E_DEPTH', '24')}")
        x = session.x()
        session.start_game([game], env={**session.env, "QT_SCALE_FACTOR": scale})
        player = XPlayer(session, x, scale=float(scale))

        # The game listens on no network at any step of the game.
        no_listener = listening_checked(session)
        intro = player.open_intro()
        no_listener()
        if os.environ.get("QUIB_E2E_SQUEEZE_MB"):
            room = squeeze(session.game.pid, int(os.environ["QUIB_E2E_SQUEEZE_MB"]))
            session.note(f"address space limited to {room} bytes")
        if os.environ.get("QUIB_E2E_SQUEEZE_FILES") == "1":
            session.note(f"descriptors limited to {squeeze_files(session.game.pid)}")
        if x.windows() != [intro]:
            fail(f"at start other windows are shown besides the intro: {x.describe()}")

        if scenario == "close-intro":
            x.close_window(intro)
            player.end_of_game()
            print("PASS: closing the intro window ends the game with status 0")
            return
        player.hand_over("click")
        no_listener()
        if scenario == "close-scene":
            x.close_window(player.scene)
            player.end_of_game()
            print("PASS: closing the scene window ends the game with status 0")
            return
        player.focus_scene(press=True)
        if scenario == "out-of-memory":
            with open(f"/proc/{session.game.pid}/status") as status:
                size = next(int(line.split()[1]) for line in status if line.startswith("VmSize:")) * 1024
            mark = os.path.getsize(session.game.log_path)
            # Half of what it uses, or (QUIB_E2E_ROOM_KIB) just that much more than it uses.
            room = os.environ.get("QUIB_E2E_ROOM_KIB")
            limit = size // 2 if room is None else size + int(room) * 1024
            _, hard = resource.prlimit(session.game.pid, resource.RLIMIT_AS)
            resource.prlimit(session.game.pid, resource.RLIMIT_AS, (limit, hard))
            step = next(step for step in player.game.steps if isinstance(step, Choose))
            x.click(*player.screen(step.x, step.y, player.scene))
            session.game.wait_exit(1)
            with open(session.game.log_path, "rb") as log:
                log.seek(mark)
                said = log.read().decode("utf-8", "replace")
            if not re.fullmatch(rf"{re.escape(player.game.app.executable)}: cannot go on: out of memory\n", said):
                fail(f"with the address space below what it uses, the game said: {said!r}")
            print(f"PASS: with the address space lowered below what it uses, the game said: {said.strip()}")
            return
        if scenario != "win":
            fail(f"no scenario '{scenario}'")
        walk(player, note=no_listener)
        player.end_of_game()
        print(f"PASS: played to the win at scale {scale}; boxes: {','.join(player.game.box_titles())}")
        print(*player.items.seen, sep="\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
