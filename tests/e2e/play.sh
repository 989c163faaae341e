#!/usr/bin/env bash
# Plays the real game on its own X server with real pointer and key events, and checks what the
# X server shows: the windows, their places, every popup at the pointer, every message box, and how
# the process ends.
#
#   play.sh DORERUDA XCLOSE SCENARIO [SCALE]
#   SCENARIO: win          from the intro window to "You win.", pressing things near their edges
#             close-intro  close the intro window through its frame before beginning
#             close-scene  begin, then close the scene window through its frame
#   SCALE:    the display scale the game runs at (QT_SCALE_FACTOR), 1 by default
# QUIB_E2E_WRAPPER, if set, is a command the game runs under (such as valgrind); QUIB_E2E_SLOW
# multiplies every wait, for such slower runs. QUIB_E2E_DEPTH is the screen's bits a pixel (24 by
# default). QUIB_E2E_SQUEEZE_MB: once the intro is shown, the game's address space may grow by no
# more than this many MiB, less than any thread's stack: from then on no thread can start, and the
# game must still draw everything to the win.
game=$1 xclose=$2 scenario=$3
what="$scenario at scale ${4:-1}"
source "$(dirname "$0")/desktop-lib.sh"
scale=${4:-1}

start_xvfb "1600x1200x${QUIB_E2E_DEPTH:-24}"
QT_SCALE_FACTOR=$scale start_game
open_intro
if [[ -n ${QUIB_E2E_SQUEEZE_MB:-} ]]; then
    room=$((($(awk '/^VmSize:/ { print $2 }' "/proc/$game_pid/status") + QUIB_E2E_SQUEEZE_MB * 1024) * 1024))
    # A limit it was started under may be lower still.
    started=$(awk '/^Max address space/ { print $5 }' "/proc/$game_pid/limits")
    [[ $started != unlimited && $started -lt $room ]] && room=$started
    prlimit --pid "$game_pid" --as="$room"
fi
[[ $(visible_windows) == "$intro" ]] || fail "at start other windows are shown besides the intro: $(visible_windows)"

case $scenario in
close-intro)
    "$xclose" "$intro"
    end_of_game
    grep -q . "$work/game.log" && cat "$work/game.log" >&2
    echo "PASS: closing the intro window ends the game with status 0"
    exit 0
    ;;
esac

hand_over click

case $scenario in
close-scene)
    "$xclose" "$scene"
    end_of_game
    echo "PASS: closing the scene window ends the game with status 0"
    exit 0
    ;;
esac

focus_scene press
walk
end_of_game
echo "PASS: played to the win at scale $scale; boxes: $(box_titles | paste -sd,)"
