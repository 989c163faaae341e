#!/usr/bin/env python3
"""The real game played by keys alone with Debian's screen reader, Orca, as a blind player plays it
(quibdriver.orca): under openbox, on a session bus and AT-SPI bus of its own, Orca's speech through
speech-dispatcher to a null sound device, each step waiting for what Orca says in its debug log. The
game turns its bridge on only because a screen reader asks for it. A screen reader of the same user
already runs (a stand-in named "orca", which is all Orca looks at): it stays, and Orca starts beside
it. What Orca said is printed at the end.

    screenreader.py LAUNCHER win DORERUDA    Orca first, then the game
    screenreader.py LAUNCHER late DORERUDA   the game first, on a bus whose flags are off, as on a
                                             desktop where no screen reader runs yet; Orca comes once
                                             the intro is shown (and turns the flags on, as it does)
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "driver"))

from quibdriver.atspi import set_flags, start_buses  # noqa: E402
from quibdriver.orca import Orca, OrcaPlayer, start_speech  # noqa: E402
from quibdriver.play import XPlayer, walk  # noqa: E402
from quibdriver.session import Session, fail  # noqa: E402

ALONE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca-alone.py")


def main(launcher: str, mode: str, game: str) -> int:
    with Session(f"Orca ({mode})") as session:
        session.start_xvfb("1280x1024x24")
        x = session.x()
        start_buses(session, launcher)
        session.start_openbox(x)
        start_speech(session)
        stand_in = os.path.join(session.work, "bin", "orca")
        os.makedirs(os.path.dirname(stand_in))
        shutil.copy(shutil.which("sleep"), stand_in)
        players_orca = session.start("players-orca", [stand_in, "infinity"])
        screen = XPlayer(session, x)
        if mode == "win":
            orca = Orca(session, ALONE)
            player = OrcaPlayer(session, x, orca)
            player.hear("Screen reader on.")
            session.start_game([game])
            screen.open_intro()
            player.hear(f"{player.title} frame.", player.game.story, "BEGIN > push button.")
        else:
            set_flags(session, False)
            session.start_game([game])
            screen.open_intro()
            orca = Orca(session, ALONE)
            player = OrcaPlayer(session, x, orca)
            player.hear("Screen reader on.")
        if not players_orca.running():
            fail("the screen reader already running was stopped")
        screen.hand_over("key")
        player.scene_opens()
        walk(player, note=session.note)
        player.end_of_game()
        print("What Orca said:", *(f"  {text}" for text in orca.said), sep="\n")
        print(f"PASS: played to the win by keys alone, hearing every step from Orca ({mode})")
        return 0


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[2] not in ("win", "late"):
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
