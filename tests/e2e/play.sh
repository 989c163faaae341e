#!/usr/bin/env bash
# Plays the real game on its own X server with real pointer and key events, and checks what the
# X server shows: the windows, their places, every message box's title, and how the process ends.
#
#   play.sh DORERUDA XCLOSE SCENARIO [SCALE]
#   SCENARIO: win          from the intro window to "You win.", pressing hotspots near their edges
#             close-intro  close the intro window through its frame before beginning
#             close-scene  begin, then close the scene window through its frame
#   SCALE:    the display scale the game runs at (QT_SCALE_FACTOR), 1 by default
# QUIB_E2E_WRAPPER, if set, is a command the game runs under (such as valgrind); QUIB_E2E_SLOW
# multiplies every wait, for such slower runs.
set -euo pipefail

game=$1 xclose=$2 scenario=$3 scale=${4:-1}
what="$scenario at scale $scale"
source "$(dirname "$0")/desktop-lib.sh"
tries=$((tries * ${QUIB_E2E_SLOW:-1}))

# Logical pixels to the screen's pixels at this scale.
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", int(v * s + 0.5) }'; }

start_xvfb 1600x1200x24
read -r -a wrapper <<<"${QUIB_E2E_WRAPPER:-}"
QT_SCALE_FACTOR=$scale "${wrapper[@]}" "$game" >"$work/game.log" 2>&1 &
game_pid=$!

# Checks a window's client area: left top width height in logical pixels.
expect_geometry() {
    local id=$1 info x y w h
    info=$(xwininfo -id "$id")
    x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    w=$(awk '/Width:/ { print $2 }' <<<"$info")
    h=$(awk '/Height:/ { print $2 }' <<<"$info")
    local want="$(px "$2") $(px "$3") $(px "$4") $(px "$5")"
    # Sizes may round either way by a pixel at fractional scales.
    local ok
    ok=$(awk -v a="$x $y $w $h" -v b="$want" 'BEGIN { split(a, p); split(b, q);
        for (i = 1; i <= 4; i++) { d = p[i] - q[i]; if (d < -1 || d > 1) { print 0; exit } } print 1 }')
    [[ $ok == 1 ]] || fail "window $id stands at $x,$y ${w}x$h, expected $want"
}

# A real press and release of the left button at a point of the screen, in logical pixels.
click_at() { xdotool mousemove --sync "$(px "$1")" "$(px "$2")" click 1; }

# Every message box's title, in the order they opened.
titles=()
box() {
    answer_box "$1"
    titles+=("$box_title")
}

# Opens a hotspot's popup with a press at (x, y) of the scene and, once the popup is on screen,
# clicks item n of its `count` items. A click reaches the popup even before it has taken the
# keyboard, which under a slow run (valgrind) keys might miss.
choose() { choose_at "$(px $((46 + $1)))" "$(px $((80 + $2)))" "$3" "$4"; }

# The game ends with status 0 and leaves no window on the screen.
end_of_game() {
    wait_exit 0
    local left
    left=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
    [[ -z $left ]] || fail "windows are left on the screen: $left"
}

intro=$(wait_window "$title")
expect_geometry "$intro" 145 144 244 269
shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
[[ $shown == "$intro" ]] || fail "at start other windows are shown besides the intro: $shown"

case $scenario in
close-intro)
    "$xclose" "$intro"
    end_of_game
    grep -q . "$work/game.log" && cat "$work/game.log" >&2
    echo "PASS: closing the intro window ends the game with status 0"
    exit 0
    ;;
esac

# "&BEGIN >": the button stands at (155, 240), 81 x 21, in the intro window.
click_at $((145 + 155 + 40)) $((144 + 240 + 10))
wait_gone "$intro"
scene=$(wait_window "$title")
[[ $scene != "$intro" ]] || fail "the intro window came back"
expect_geometry "$scene" 46 80 651 455

case $scenario in
close-scene)
    "$xclose" "$scene"
    end_of_game
    echo "PASS: closing the scene window ends the game with status 0"
    exit 0
    ;;
esac

# With no window manager the scene window takes the keyboard only at its first click, and its focus
# arriving while a popup is open closes that popup. A slow run (valgrind) can open the popup of a
# first click on a hotspot before that focus comes, so the first click is on the white surface right
# of the buttons, which does nothing, and the play begins once the window holds the keyboard.
click_at $((46 + 640)) $((80 + 30))
wait_focus "$scene"
[[ $(visible_windows) == "$scene" ]] || fail "a press on the white surface showed a window"
# The sun, near its top-left corner: Look at.
choose $((209 + 1)) $((59 + 1)) 1 2
box "Look at..."
# The bucket, near its bottom-right corner: Pick up, and its two boxes.
choose $((205 + 44 - 1)) $((255 + 36 - 1)) 2 2
box "Pick up..."
box "Pick up..."
# The fire, inside both frames' rectangles: Use water, which shows no box.
choose $((313 + 2)) $((339 + 40)) 3 3
# The washed-out campfire, near its left edge: Pick up, the creature, and the win.
choose $((315 + 1)) $((380 + 30)) 2 2
box "Pick up..."
box "Quib Game"
end_of_game

expected=("Look at..." "Pick up..." "Pick up..." "Pick up..." "Quib Game")
[[ "${titles[*]}" == "${expected[*]}" ]] || fail "box titles were: ${titles[*]}"
echo "PASS: played to the win at scale $scale; boxes: ${titles[*]}"
