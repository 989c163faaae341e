# What every desktop test shares: the game as it is played (walkthrough.txt beside this file, read
# once here), its own X server and helpers and their clean-up, failure reports, waiting for windows
# and events, reading places, and a driver that plays the walkthrough with real pointer and key
# events. A test script sets `what` (the name of its case, for its messages) and `game` (the
# executable), sources this file, and calls:
#
#   Start and end
#     start_xvfb [WxHxD]        its own X server; exports DISPLAY
#     start_helper CMD...       a helper in the background (window manager, compositor), stopped at
#                               the end with its process group when it leads one
#     start_openbox             openbox with Debian's configuration, once it manages the display;
#                               QUIB_E2E_TITLE_POINTS sets its title font to that many points, bold
#     start_game [ARG...]       the game, run under the `wrapper` array (default: QUIB_E2E_WRAPPER);
#                               its output goes to $work/game.log
#     wait_exit [STATUS]        the game ends with this status (default 0)
#     end_of_game               it ends with status 0 and leaves no window on the screen
#     fail MESSAGE              reports the failure with the end of every log in $work, and exits 1
#     complain MESSAGE          reports a failure and goes on; `finish` then exits 1 if there was one
#     wait_until WHAT CMD...    runs CMD until it passes, or fails with "WHAT did not happen"
#     retry CMD...              runs CMD until it passes; returns its last status
#     shot NAME                 a screenshot into $QUIB_E2E_SHOTS, when that names a folder
#   The game's data (from walkthrough.txt)
#     $title $app_title $executable $app_id $story, $turning (the thing that changes on its own)
#     place window|button|thing|spot NAME   "left top width height" (a spot: "x y")
#     thing_menu NAME           the name of the popup a thing opens, "-" if none
#     box_titles                every box title of the walkthrough, each once, in order
#     $steps                    the walkthrough's rows, fields joined by "|"
#   X windows (xdotool, xwininfo)
#     wait_window TITLE, wait_gone ID, wait_focus ID, geometry ID, visible_windows
#     expect_geometry ID WINDOW the window stands where the game puts WINDOW ("intro", "scene"),
#                               at `scale`; with `placement=size` (where the window manager places
#                               windows as it likes) only its size is checked. in_place ID WINDOW
#                               says the same by its status
#     open_popup X Y, choose_at X Y N COUNT, answer_box TITLE [PROMPT]   (on the screen's pixels)
#     near "A B.." "C D.."      the numbers agree within `slack` pixels (default: 1 at a fractional
#                               scale, else 0), as expect_geometry and the popups' places use it
#   Playing (the X driver; `scale`, default 1, is the game's display scale)
#     open_intro                waits for the intro, checks its place (sets `intro`)
#     hand_over click|key       "BEGIN >" by a press on it or by Enter once the intro has the
#                               keyboard; waits for the scene and checks its place (sets `scene`)
#     focus_scene [press]       waits until the scene holds the keyboard; with "press", first a press
#                               on its white surface (no window manager gives the focus otherwise)
#     walk [BOXES]              plays the walkthrough to the end, or until BOXES boxes are answered.
#                               Each row calls ${driver}_choose THING ITEM ITEMS "X Y",
#                               ${driver}_box TITLE PROMPT, and ${driver}_things LIST where defined;
#                               `driver` is "x" unless a script brings its own (wayland.sh)
#                               (each row played is written to $work/walk.log, for failures)
#     on_box                    if set, a function called with a box's id, title and prompt before
#                               the X driver answers it (wm.sh checks its frame there)
#     press_after_focus=1       each press on a thing waits until the scene holds the keyboard
#     split_items ITEMS ITEM    "n count": the item's place among a popup's items, for a driver
#     in_thing THING X Y        fails unless the press lies on the thing, for a driver
#   Also: $work (a folder removed at the end; every *.log there is shown on failure), $tries (the
#   looks of every wait, 50 ms apart), $intro and $scene (the windows' ids).
#
# A new script, for instance:
#     game=$1 what="my case"
#     source "$(dirname "$0")/../e2e/desktop-lib.sh"
#     start_xvfb; start_openbox; start_game
#     open_intro; hand_over key; focus_scene
#     walk; end_of_game
set -euo pipefail

work=$(mktemp -d)
game_pid=""
helpers=()
wrapper=()
read -r -a wrapper <<<"${QUIB_E2E_WRAPPER:-}"
# Every wait gives up after this many looks, 50 ms apart: long enough for a machine under load.
# QUIB_E2E_SLOW multiplies it, for slower runs (valgrind).
tries=$((600 * ${QUIB_E2E_SLOW:-1}))
failures=0
scale=1
slack=""
placement=exact
driver=x
on_box=""
press_after_focus=0

cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    local pid
    # A helper that leads a process group (started with setsid) takes its children with it.
    for pid in "${helpers[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# --- The game's data.

declare -A places menus
steps=()
# trim VARIABLE: drops the spaces around its value.
trim() {
    local -n text=$1
    text=${text#"${text%%[![:space:]]*}"}
    text=${text%"${text##*[![:space:]]}"}
}
while IFS= read -r line; do
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    IFS='|' read -r -a row <<<"$line"
    for i in "${!row[@]}"; do trim "row[$i]"; done
    case ${row[0]} in
    app) app_title=${row[1]} executable=${row[2]} app_id=${row[3]} ;;
    window) places[window ${row[1]}]="${row[3]} ${row[4]} ${row[5]} ${row[6]}" title=${row[2]} ;;
    story) story=${row[1]} ;;
    button) places[button ${row[1]} ${row[2]}]="${row[3]} ${row[4]} ${row[5]} ${row[6]}" ;;
    thing) places[thing ${row[1]}]="${row[3]} ${row[4]} ${row[5]} ${row[6]}" menus[${row[1]}]=${row[2]} ;;
    spot) places[spot ${row[1]}]="${row[2]} ${row[3]}" ;;
    turns) turning=${row[1]} ;;
    things | choose | box) printf -v joined '%s|' "${row[@]}" && steps+=("${joined%|}") ;;
    *) echo "walkthrough.txt: unknown row: $line" >&2 && exit 1 ;;
    esac
done <"$(dirname "${BASH_SOURCE[0]}")/walkthrough.txt"
unset line row i joined

# place KIND NAME...: where the game puts it.
place() {
    local key="$*"
    [[ -n ${places[$key]:-} ]] || fail "the walkthrough has no $key"
    echo "${places[$key]}"
}
thing_menu() { echo "${menus[$1]}"; }

box_titles() {
    local row f seen=$'\n'
    for row in "${steps[@]}"; do
        IFS='|' read -r -a f <<<"$row"
        [[ ${f[0]} == box && $seen != *$'\n'"${f[1]}"$'\n'* ]] && seen+="${f[1]}"$'\n' && echo "${f[1]}"
    done
    return 0
}

# --- Failures.

# A screenshot of the whole screen into $QUIB_E2E_SHOTS, when that names a folder, for a person to
# look at; nothing checks it.
shot() {
    [[ -n ${QUIB_E2E_SHOTS:-} && -n ${DISPLAY:-} ]] && command -v import >/dev/null &&
        import -window root "$QUIB_E2E_SHOTS/$(tr -c 'a-zA-Z0-9\n' - <<<"$what $1").png" 2>/dev/null ||
        true
}

complain() {
    echo "FAIL ($what): $*" >&2
    failures=$((failures + 1))
}

fail() {
    complain "$@"
    shot failed
    local log
    for log in "$work"/*.log; do
        [[ -s $log ]] && { echo "--- $(basename "$log"), its end:" >&2; tail -n 40 "$log" >&2; }
    done
    exit 1
}

finish() { exit $((failures > 0)); }

# --- Waiting.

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

wait_until() {
    local what_happens=$1
    shift
    retry "$@" || fail "$what_happens did not happen"
}

# --- Processes.

# Its own Xvfb (-noreset: probes come and go before the game connects); exports DISPLAY. A second
# server's number goes to a file of its own: the first's file still holds the first server's number
# until the new Xvfb's redirection empties it, and under load that came after the wait had read it.
xvfb_started=0
start_xvfb() {
    local display=$work/display.$((++xvfb_started))
    Xvfb -displayfd 3 -screen 0 "${1:-1600x1200x24}" -nolisten tcp -noreset 3>"$display" 2>"$work/xvfb.log" &
    helpers+=($!)
    wait_until "the start of Xvfb" test -s "$display"
    export DISPLAY=":$(head -n1 "$display")"
}

start_helper() {
    "$@" &
    helpers+=($!)
}

start_openbox() {
    local config=/etc/xdg/openbox/rc.xml
    if [[ -n ${QUIB_E2E_TITLE_POINTS:-} ]]; then
        # The same configuration with the frames' titles at that many points, in bold.
        awk -v points="$QUIB_E2E_TITLE_POINTS" '
            /<font place="(Active|Inactive)Window">/ { title = 1 }
            title && /<size>/ { sub(/<size>[0-9]+<\/size>/, "<size>" points "</size>") }
            title && /<weight>/ { sub(/<weight>[a-z]+<\/weight>/, "<weight>bold</weight>") }
            /<\/font>/ { title = 0 }
            { print }' "$config" >"$work/rc.xml"
        grep -q "<size>$QUIB_E2E_TITLE_POINTS</size>" "$work/rc.xml" || fail "openbox's configuration sets no title font"
        config=$work/rc.xml
    fi
    HOME=$work start_helper openbox --config-file "$config" --sm-disable >"$work/openbox.log" 2>&1
    wait_until "the start of openbox" wm_ready
}
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_game() {
    "${wrapper[@]}" "$game" "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
}

game_running() { kill -0 "$game_pid" 2>/dev/null; }
game_ended() { ! game_running; }

wait_exit() {
    local want=${1:-0} status=0
    retry game_ended || fail "the game is still running"
    wait "$game_pid" || status=$?
    game_pid=""
    [[ $status -eq $want ]] || fail "the game exited with status $status, expected $want"
}

end_of_game() {
    wait_exit 0
    local left
    left=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
    [[ -z $left ]] || fail "windows are left on the screen: $left"
}

# --- X windows.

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

unmapped() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Waits until the window is no longer shown (unmapped or destroyed).
wait_gone() {
    [[ -n $1 ]] || fail "no window to wait for"
    retry unmapped "$1" || fail "window $1 ('$(xdotool getwindowname "$1" 2>/dev/null)') stayed on screen"
}

focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }

# Waits until the window holds the keyboard focus: the window manager has taken it in and the game
# has seen it shown.
wait_focus() { retry focused "$1" || fail "window $1 never got the focus"; }

# "left top width height" of a window's client area on the screen.
geometry() {
    [[ -n $1 ]] || fail "no window to read"
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

visible_windows() { xdotool search --onlyvisible --class . 2>/dev/null | sort; }

# The game's pixels to the screen's at this scale.
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", int(v * s + 0.5) }'; }

# Whether two lists of numbers agree, each within `slack` pixels; by default within one at a
# fractional scale (where sizes and places may round either way), exactly at a whole one.
near() {
    awk -v a="$1" -v b="$2" -v s="$scale" -v slack="$slack" 'BEGIN { n = split(a, p); if (n != split(b, q)) exit 1
        if (slack == "") slack = s == int(s) ? 0 : 1
        for (i = 1; i <= n; i++) { d = p[i] - q[i]; if (d < -slack || d > slack) exit 1 } }'
}

# in_place ID WINDOW: whether the window stands there; sets `got` and `want`.
in_place() {
    local x y w h
    read -r x y w h < <(place window "$2")
    got=$(geometry "$1")
    want="$(px "$x") $(px "$y") $(px "$w") $(px "$h")"
    if [[ $placement == size ]]; then
        got=${got#* * } want=${want#* * }
    fi
    near "$got" "$want"
}

expect_geometry() { in_place "$1" "$2" || fail "the $2 window $1 stands at $got, expected $want"; }

# Presses the left button at a point of the screen and returns the popup this opens: a new window
# that no window manager frames (override-redirect). A look at the screen's windows that meets a box
# being destroyed can miss the windows behind it, which then seem new: they are not popups.
new_popup() {
    local id
    for id in $(comm -13 <(echo "$1") <(visible_windows)); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$id" && return 0
    done
    return 1
}
open_popup() {
    local before popup
    before=$(visible_windows)
    xdotool mousemove --sync "$1" "$2" click 1
    popup=$(retry new_popup "$before") || fail "no popup opened at $1,$2"
    echo "$popup"
}

# Opens the popup at x, y of the screen, checks that its top left corner is at the pointer, and
# clicks item n of its `count` items. A click reaches the popup even before it has taken the
# keyboard, which under a slow run (valgrind) keys might miss.
choose_at() {
    local popup n=$3 count=$4 x y w h
    popup=$(open_popup "$1" "$2")
    read -r x y w h < <(geometry "$popup")
    near "$x $y" "$1 $2" || fail "the popup opened at $x,$y, the pointer is at $1,$2"
    xdotool mousemove --sync $((x + w / 2)) $((y + h * (2 * n - 1) / (2 * count))) click 1
    wait_gone "$popup"
}

# Waits for a message box, lets `on_box` look at it, closes it with Enter once it holds the keyboard
# (which a slow run may take a while to give it), and waits until it is gone.
answer_box() {
    local id
    id=$(wait_window "$1")
    [[ -n $on_box ]] && "$on_box" "$id" "$1" "${2:-}"
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    wait_focus "$id"
    xdotool key Return
    wait_gone "$id"
}

# --- Playing.

open_intro() {
    intro=$(wait_window "$title")
    expect_geometry "$intro" intro
}

hand_over() {
    local x y w h ix iy
    case $1 in
    click)
        read -r x y w h < <(place button intro "BEGIN >")
        read -r ix iy _ _ < <(geometry "$intro")
        xdotool mousemove --sync $((ix + $(px $((x + w / 2))))) $((iy + $(px $((y + h / 2))))) click 1
        ;;
    key)
        wait_focus "$intro"
        xdotool key Return
        ;;
    *) fail "hand_over: no way '$1'" ;;
    esac
    wait_gone "$intro"
    scene=$(wait_window "$title")
    [[ $scene != "$intro" ]] || fail "the intro window came back"
    expect_geometry "$scene" scene
}

# With no window manager the scene window takes the keyboard only at its first click, and its focus
# arriving while a popup is open closes that popup. A slow run (valgrind) can open the popup of a
# first click on a hotspot before that focus comes, so the first click is on the white surface,
# which does nothing, and the play begins once the window holds the keyboard.
focus_scene() {
    local x y sx sy
    if [[ ${1:-} == press ]]; then
        read -r x y < <(place spot white)
        read -r sx sy _ _ < <(geometry "$scene")
        xdotool mousemove --sync $((sx + $(px "$x"))) $((sy + $(px "$y"))) click 1
    fi
    wait_focus "$scene"
    [[ $(visible_windows) == "$scene" ]] || fail "windows other than the scene are shown: $(visible_windows)"
}

# split_items "A, B, C" ITEM: "n count", the place of ITEM among the items.
split_items() {
    local items n=0 item
    IFS=, read -r -a items <<<"$1"
    for item in "${items[@]}"; do
        n=$((n + 1))
        trim item
        [[ $item == "$2" ]] && echo "$n ${#items[@]}" && return
    done
    fail "the walkthrough chooses '$2', which its popup does not list ($1)"
}

# in_thing THING X Y: the press lies on the thing.
in_thing() {
    local x y w h
    read -r x y w h < <(place thing "$1")
    (($2 >= x && $2 < x + w && $3 >= y && $3 < y + h)) ||
        fail "the walkthrough presses $1 at $2,$3, outside it ($x,$y ${w}x$h)"
}

# The X driver: a press on the thing in the scene, and a click on the item of its popup. With
# `press_after_focus=1` the press waits until the scene holds the keyboard: a window manager that
# gives it back after a box in its own time may take an earlier press only to activate the window.
x_choose() {
    local thing=$1 item=$2 n count x y sx sy
    read -r n count < <(split_items "$3" "$item")
    read -r x y <<<"$4"
    in_thing "$thing" "$x" "$y"
    ((press_after_focus)) && wait_focus "$scene"
    read -r sx sy _ _ < <(geometry "$scene")
    choose_at $((sx + $(px "$x"))) $((sy + $(px "$y"))) "$n" "$count"
}

x_box() { answer_box "$1" "$2"; }

walk() {
    local boxes=${1:-0} answered=0 row f
    for row in "${steps[@]}"; do
        IFS='|' read -r -a f <<<"$row"
        echo "${SECONDS}s: ${f[*]}" >>"$work/walk.log"
        case ${f[0]} in
        things) if declare -F "${driver}_things" >/dev/null; then "${driver}_things" "${f[1]}"; fi ;;
        choose) "${driver}_choose" "${f[1]}" "${f[2]}" "${f[3]}" "${f[4]}" ;;
        box)
            "${driver}_box" "${f[1]}" "${f[2]}"
            answered=$((answered + 1))
            ((answered == boxes)) && return
            ;;
        esac
    done
    return 0
}
