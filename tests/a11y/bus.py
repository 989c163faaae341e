#!/usr/bin/env python3
"""Tests on a real accessibility bus (AT-SPI), as under a desktop with a screen reader: its own X
server, session bus and AT-SPI bus (quibdriver.atspi).

    bus.py LAUNCHER win DORERUDA    the real game played to the win through the bus alone, with Qt's
                                    bridge on: the client listens before the game starts, as a screen
                                    reader does (a listener that registers while Qt 6.4's bridge is
                                    starting may never be told anything); once the scene is
                                    shown, a round of the keyboard path both ways by real keys,
                                    each stop told exactly; the rest through the bus alone
    bus.py LAUNCHER late DORERUDA   the same with the bus's flags off as the game starts and the bridge
                                    not forced on: no thing is on the keyboard path until the client
                                    turns the flags on once the scene is shown, as a screen reader
                                    started after the game does; then the whole game
    bus.py LAUNCHER run PROGRAM     a test program run there with Qt's bridge on; its status is the
                                    program's
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "driver"))

from quibdriver.atspi import AtspiPlayer, Bus, set_flags, start_buses  # noqa: E402
from quibdriver.play import walk  # noqa: E402
from quibdriver.session import Session  # noqa: E402


def main(launcher: str, mode: str, program: str) -> int:
    with Session(f"the accessibility bus: {mode}") as session:
        session.start_xvfb("1280x1024x24")
        start_buses(session, launcher)
        if mode == "run":
            return subprocess.run([program], env={**session.env, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}).returncode
        env = dict(session.env)
        if mode == "late":
            set_flags(session, False)
        else:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        bus = Bus(session)
        session.start_game([program], env=env)
        player = AtspiPlayer(session, bus)
        player.open_intro()
        player.begin()
        if mode == "late":
            player.keyboard_path_waits_for_a_reader()
        # The keyboard path by real keys, once, then the bus alone.
        x = session.x()
        scene = x.wait_window(player.game.windows["scene"].caption, "the scene window")
        x.give_focus(scene)
        x.wait_focus(scene, "the scene taking the keyboard")
        first = next(step for step in player.game.steps if step.__class__.__name__ == "Things")
        player.tab_round(x, list(first.names))
        walk(player, note=session.note)
        player.expect_pane_never_focused()
        player.end_of_game()
        print(f"PASS: played to the win through the accessibility bus alone ({mode})")
        return 0


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[2] not in ("win", "late", "run"):
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
