# What the end-to-end tests share: their own X server, waiting for windows, reading their places,
# and real pointer and key events. Sourced by play.sh, cmdline.sh, wm.sh and wayland.sh; each sets
# `what`, the name of its case, before sourcing.
set -euo pipefail

title="QUIB - The Quest for #419"
work=$(mktemp -d)
game_pid=""
helpers=()
# Every wait gives up after this many looks, 50 ms apart: long enough for a machine under load.
tries=600

cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    local pid
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A screenshot of the whole screen into $QUIB_E2E_SHOTS, when that names a folder, for a person to
# look at; nothing checks it.
shot() {
    [[ -n ${QUIB_E2E_SHOTS:-} && -n ${screen:-} ]] && command -v import >/dev/null &&
        DISPLAY=$screen import -window root "$QUIB_E2E_SHOTS/$(tr -c 'a-zA-Z0-9\n' - <<<"$what $1").png" 2>/dev/null ||
        true
}

fail() {
    echo "FAIL ($what): $*" >&2
    shot failed
    [[ -s $work/game.log ]] && { echo "--- the game's output, its end:" >&2; tail -n 40 "$work/game.log" >&2; }
    exit 1
}

# Starts an Xvfb of its own (-noreset: our probes come and go before the game connects) and exports
# its DISPLAY.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${1:-1600x1200x24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    helpers+=($!)
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
    [[ -s $work/display ]] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
    screen=$DISPLAY
}

# Starts the game in the background with these arguments; its output goes to $work/game.log.
start_game() {
    "$game" "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
}

game_running() { kill -0 "$game_pid" 2>/dev/null; }

# Runs a check until it passes, for as long as the other waits; returns its last status.
retry() {
    local status=0
    for _ in $(seq "$tries"); do
        status=0
        "$@" && return 0 || status=$?
        sleep 0.05
    done
    return $status
}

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
        game_running || fail "the game stopped while waiting for '$name'"
        sleep 0.05
    done
    fail "no window titled '$name' appeared"
}

# Waits until the window is no longer shown (unmapped or destroyed).
wait_gone() {
    [[ -n $1 ]] || fail "no window to wait for"
    for _ in $(seq "$tries"); do
        xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.05
    done
    fail "window $1 ('$(xdotool getwindowname "$1" 2>/dev/null)') stayed on screen"
}

# "left top width height" of a window's client area on the screen.
geometry() {
    [[ -n $1 ]] || fail "no window to read"
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

expect_geometry() {
    local id=$1 got
    shift
    got=$(geometry "$id")
    [[ $got == "$*" ]] || fail "window $id stands at ${got}, expected $*"
}

visible_windows() { xdotool search --onlyvisible --class . 2>/dev/null | sort; }

# Presses the left button at a point of the screen and returns the popup this opens: a new window
# that no window manager frames (override-redirect). A look at the screen's windows that meets a box
# being destroyed can miss the windows behind it, which then seem new: they are not popups.
open_popup() {
    local before popup="" id
    before=$(visible_windows)
    xdotool mousemove --sync "$1" "$2" click 1
    for _ in $(seq "$tries"); do
        for id in $(comm -13 <(echo "$before") <(visible_windows)); do
            xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && popup=$id && break
        done
        [[ -n $popup ]] && break
        sleep 0.05
    done
    [[ -n $popup ]] || fail "no popup opened at $1,$2"
    echo "$popup"
}

# Opens the popup at x, y of the screen and clicks item n of its `count` items.
choose_at() {
    local popup n=$3 count=$4 x y w h
    popup=$(open_popup "$1" "$2")
    read -r x y w h < <(geometry "$popup")
    xdotool mousemove --sync $((x + w / 2)) $((y + h * (2 * n - 1) / (2 * count))) click 1
    wait_gone "$popup"
}

# Waits for a message box, closes it with Enter once it holds the keyboard (which a slow run may
# take a while to give it), and waits until it is gone; sets box_title to the title it showed.
box_title=""
answer_box() {
    local id
    id=$(wait_window "$1")
    box_title=$(xdotool getwindowname "$id")
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    wait_focus "$id"
    xdotool key Return
    wait_gone "$id"
}

# Waits until the window holds the keyboard focus: the window manager has taken it in and the game
# has seen it shown.
wait_focus() {
    for _ in $(seq "$tries"); do
        [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]] && return 0
        sleep 0.05
    done
    fail "window $1 never got the focus"
}

# Waits for the game to end and checks its exit status.
wait_exit() {
    local want=${1:-0} status=0
    for _ in $(seq "$tries"); do
        game_running || break
        sleep 0.05
    done
    game_running && fail "the game is still running"
    wait "$game_pid" || status=$?
    game_pid=""
    [[ $status -eq $want ]] || fail "the game exited with status $status, expected $want"
}
