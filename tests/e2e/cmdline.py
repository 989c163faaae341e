#!/usr/bin/env python3
"""The game takes no command line: started with these arguments, the intro window keeps its caption,
place and size, the scene window opens at its place, and a popup opens with its left edge at the
pointer (not mirrored) with its items; closing the scene window ends the game with status 0.

    cmdline.py DORERUDA [ARGUMENT...]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "driver"))

from quibdriver.play import XPlayer, walk  # noqa: E402
from quibdriver.session import Session, fail  # noqa: E402


def main(game: str, *arguments: str):
    with Session(f"command line: {' '.join(arguments)}") as session:
        session.start_xvfb()
        x = session.x()
        session.start_game([game, *arguments])
        player = XPlayer(session, x)
        intro = player.open_intro()
        if x.windows() != [intro]:
            fail(f"other windows are shown beside the intro: {x.describe()}")
        # A press on "&BEGIN >", whose caption reads left to right whatever the direction.
        player.hand_over("click")
        player.focus_scene(press=True)
        # The walkthrough up to its first box: a popup, checked at the pointer with its items, and
        # its box.
        walk(player, boxes=1, note=session.note)
        x.close_window(player.scene)
        player.end_of_game()
        print(f"PASS: with arguments ({' '.join(arguments)}) the game kept its windows and popups, and ended"
              " with status 0")


if __name__ == "__main__":
    main(*sys.argv[1:])
