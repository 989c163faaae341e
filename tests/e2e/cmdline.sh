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
intro=$(wait_window "$title")
expect_geometry "$intro" 145 144 244 269
[[ $(visible_windows) == "$intro" ]] || fail "other windows are shown beside the intro"

# "&BEGIN >", at (155, 240), 81 x 21 in the intro window: its caption reads left to right, so a
# press on its left part is a press on the button whatever the direction.
xdotool mousemove --sync $((145 + 155 + 40)) $((144 + 240 + 10)) click 1
wait_gone "$intro"
scene=$(wait_window "$title")
expect_geometry "$scene" 46 80 651 455
# With no window manager the scene takes the keyboard at its first click, and the focus arriving
# while a popup is open would close it: the first click goes to the white surface right of the
# buttons, which does nothing.
xdotool mousemove --sync $((46 + 640)) $((80 + 30)) click 1
wait_focus "$scene"

# The sun, (209, 59) 41 x 39 in the scene.
x=$((46 + 209 + 20)) y=$((80 + 59 + 20))
popup=$(open_popup $x $y)
read -r left top w h <<<"$(geometry "$popup")"
[[ $left -eq $x && $top -eq $y ]] || fail "the popup opened at $left,$top, the pointer is at $x,$y"
xdotool mousemove --sync $((left + w / 2)) $((top + h / 4)) click 1
wait_gone "$popup"
answer_box "Look at..."

"$xclose" "$scene"
wait_exit 0
echo "PASS: with arguments ($*) the game kept its windows and popups, and ended with status 0"
