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
title="QUIB - The Quest for #419"
work=$(mktemp -d)
game_pid=""
xvfb_pid=""

cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($scenario at scale $scale): $*" >&2
    exit 1
}

# Logical pixels to the screen's pixels at this scale.
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", int(v * s + 0.5) }'; }

# -noreset: our own probes connect and leave before the game does; a reset would cut the game off.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

slow=${QUIB_E2E_SLOW:-1}
tries=$((200 * slow))
read -r -a wrapper <<<"${QUIB_E2E_WRAPPER:-}"
QT_SCALE_FACTOR=$scale "${wrapper[@]}" "$game" >"$work/game.log" 2>&1 &
game_pid=$!

# The id of the one visible window with this exact title, once it is there.
wait_window() {
    local name=$1 ids
    for _ in $(seq "$tries"); do
        ids=$(xdotool search --onlyvisible --name "^${name//./\\.}\$" 2>/dev/null || true)
        if [[ -n $ids ]]; then
            [[ $(wc -l <<<"$ids") -eq 1 ]] || fail "more than one window titled '$name'"
            echo "$ids"
            return
        fi
        kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log" >&2; fail "the game stopped while waiting for '$name'"; }
        sleep 0.05
    done
    fail "no window titled '$name' appeared"
}

# Waits until the window is no longer shown (unmapped or destroyed).
wait_gone() {
    for _ in $(seq "$tries"); do
        xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.05
    done
    fail "window $1 stayed on screen"
}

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
click_at() {
    xdotool mousemove --sync "$(px "$1")" "$(px "$2")"
    xdotool click 1
}

titles=()
# Waits for a message box, records its title, closes it with Enter and waits until it is gone.
answer_box() {
    local id
    id=$(wait_window "$1")
    titles+=("$(xdotool getwindowname "$id")")
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    # Enter goes to the box only once it holds the keyboard, which a slow run may take a while to do.
    for _ in $(seq "$tries"); do
        [[ $(xdotool getwindowfocus 2>/dev/null) == "$id" ]] && break
        sleep 0.05
    done
    xdotool key Return
    wait_gone "$id"
}

visible_windows() { xdotool search --onlyvisible --class . 2>/dev/null | sort; }

# Opens a hotspot's popup with a press at (x, y) of the scene and, once the popup is on screen,
# clicks item n of its `count` items. A click reaches the popup even before it has taken the
# keyboard, which under a slow run (valgrind) keys might miss.
choose() {
    local x=$1 y=$2 n=$3 count=$4 before popup="" info left top width height
    before=$(visible_windows)
    click_at $((46 + x)) $((80 + y))
    for _ in $(seq "$tries"); do
        popup=$(comm -13 <(echo "$before") <(visible_windows) | head -n1)
        [[ -n $popup ]] && break
        sleep 0.05
    done
    [[ -n $popup ]] || fail "no popup opened at $x,$y"
    info=$(xwininfo -id "$popup")
    left=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    top=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    width=$(awk '/Width:/ { print $2 }' <<<"$info")
    height=$(awk '/Height:/ { print $2 }' <<<"$info")
    xdotool mousemove --sync $((left + width / 2)) $((top + height * (2 * n - 1) / (2 * count)))
    xdotool click 1
    wait_gone "$popup"
}

wait_exit() {
    local status=0
    for _ in $(seq "$tries"); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$game_pid" 2>/dev/null && fail "the game is still running"
    wait "$game_pid" || status=$?
    game_pid=""
    [[ $status -eq 0 ]] || { cat "$work/game.log" >&2; fail "the game exited with status $status"; }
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
    wait_exit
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
    wait_exit
    echo "PASS: closing the scene window ends the game with status 0"
    exit 0
    ;;
esac

# With no window manager the scene window takes the keyboard only at its first click, and its focus
# arriving while a popup is open closes that popup. A slow run (valgrind) can open the popup of a
# first click on a hotspot before that focus comes, so the first click is on the white surface right
# of the buttons, which does nothing, and the play begins once the window holds the keyboard.
click_at $((46 + 640)) $((80 + 30))
for _ in $(seq "$tries"); do
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$scene" ]] && break
    sleep 0.05
done
[[ $(xdotool getwindowfocus 2>/dev/null) == "$scene" ]] || fail "the scene window never took the keyboard"
[[ $(visible_windows) == "$scene" ]] || fail "a press on the white surface showed a window"
# The sun, near its top-left corner: Look at.
choose $((209 + 1)) $((59 + 1)) 1 2
answer_box "Look at..."
# The bucket, near its bottom-right corner: Pick up, and its two boxes.
choose $((205 + 44 - 1)) $((255 + 36 - 1)) 2 2
answer_box "Pick up..."
answer_box "Pick up..."
# The fire, inside both frames' rectangles: Use water, which shows no box.
choose $((313 + 2)) $((339 + 40)) 3 3
# The washed-out campfire, near its left edge: Pick up, the creature, and the win.
choose $((315 + 1)) $((380 + 30)) 2 2
answer_box "Pick up..."
answer_box "Quib Game"
wait_exit

expected=("Look at..." "Pick up..." "Pick up..." "Pick up..." "Quib Game")
[[ "${titles[*]}" == "${expected[*]}" ]] || fail "box titles were: ${titles[*]}"
echo "PASS: played to the win at scale $scale; boxes: ${titles[*]}"
