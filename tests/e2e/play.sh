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
# multiplies every wait, for such slower runs.
game=$1 xclose=$2 scenario=$3
what="$scenario at scale ${4:-1}"
source "$(dirname "$0")/desktop-lib.sh"
scale=${4:-1}

start_xvfb 1600x1200x24
QT_SCALE_FACTOR=$scale start_game
open_intro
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
