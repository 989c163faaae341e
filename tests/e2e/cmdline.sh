#!/usr/bin/env bash
# The game takes no command line: started with these arguments, the intro window keeps its caption,
# place and size, the scene window opens at its place, and a popup opens with its left edge at the
# pointer (not mirrored); closing the scene window ends the game with status 0.
#
#   cmdline.sh DORERUDA XCLOSE [ARGUMENT...]
game=$1 xclose=$2
shift 2
what="command line: $*"
source "$(dirname "$0")/desktop-lib.sh"

start_xvfb
start_game "$@"
open_intro
[[ $(visible_windows) == "$intro" ]] || fail "other windows are shown beside the intro"
# A press on "&BEGIN >", whose caption reads left to right whatever the direction.
hand_over click
focus_scene press
# The walkthrough up to its first box: a popup, checked to open at the pointer, and its box.
walk 1
"$xclose" "$scene"
wait_exit 0
echo "PASS: with arguments ($*) the game kept its windows and popups, and ended with status 0"
