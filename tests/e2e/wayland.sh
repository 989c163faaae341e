#!/usr/bin/env bash
# The real game on a Wayland compositor (weston, nested in Xvfb through its X11 backend, so that
# real pointer and key events reach it: xdotool drives weston's X window, weston passes them on).
#
#   wayland.sh DORERUDA SCENARIO
#   SCENARIO: native    the game in a Wayland session, on Qt's own choice of platform: it starts,
#                       hands over, opens each popup at the pointer as an xdg_popup, every box is a
#                       toplevel whose parent is the scene (xdg_toplevel.set_parent), and the win ends
#                       it with status 0. Read from the game's own protocol log (WAYLAND_DEBUG=1).
#             close     natively, with Qt's own title bars: the close box of the scene's ends the
#                       game with status 0
#             xwayland  the game through XWayland (QT_QPA_PLATFORM=xcb) to the win, status 0. Its
#                       events are XTest events of the XWayland server itself: weston, started with
#                       XWayland, takes no pointer moves from its X window.
# A Wayland client cannot learn where the compositor put its windows; the test finds the scene by
# moving the pointer onto it and reading the surface coordinates the compositor reports. Weston
# draws no title bars for Wayland windows; Qt draws its own into the window's surface. Apart from
# the close scenario they are left off (QT_WAYLAND_DISABLE_WINDOWDECORATION), so that a surface's
# coordinates are those of the window's client area.
game=$1 scenario=$2
what="weston, $scenario"
source "$(dirname "$0")/desktop-lib.sh"

start_xvfb 1024x768x24
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=quib-weston-$$
options=()
weston_env=()
# Through XWayland, weston's protocol log (WAYLAND_DEBUG=server) shows when it hands XWayland its
# pointer; see below.
[[ $scenario == xwayland ]] && options+=(--xwayland) && weston_env=(env WAYLAND_DEBUG=server)
start_helper "${weston_env[@]}" weston --backend=x11-backend.so --socket="$socket" --width=1024 --height=768 --idle-time=0 \
    --no-config "${options[@]}" >"$work/weston.log" 2>&1
wait_until "the start of weston" test -S "$XDG_RUNTIME_DIR/$socket"
# Weston's window on the X server, made before weston listens, stands at 0,0 with no window
# manager: the output's coordinates are the screen's.

if [[ $scenario == xwayland ]]; then
    wait_until "the start of XWayland" grep -q 'xserver listening on display' "$work/weston.log"
    xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log")
    [[ -n $xwayland ]] || fail "weston started no XWayland"
    export DISPLAY=$xwayland
    # The compositor's window manager frames each X window, and moves it in doing so: its place is
    # read once its frame holds it. It places the X windows as it likes: only their sizes are
    # checked, and the presses go where the X server says the scene is.
    framed() { ! xwininfo -id "$1" -tree | grep -q 'Parent window id: .*(the root window)'; }
    placement=size
    QT_QPA_PLATFORM=xcb start_game
    intro=$(wait_window "$title")
    wait_until "framing the intro" framed "$intro"
    expect_geometry "$intro" intro
    # Once the compositor has placed and activated the intro, Enter presses "&BEGIN >", which has
    # the focus: a click there was now and then lost while the compositor was still framing the
    # window. The clicked hand-over is played by play.sh and cmdline.sh.
    hand_over key
    wait_until "framing the scene" framed "$scene"
    expect_geometry "$scene" scene
    # Weston's own pointer never moves (it takes no pointer moves from its X window): it enters
    # XWayland's surfaces once, at its one place, and XWayland then puts its pointer there, over
    # whatever XTest move came before. The presses begin once that has happened.
    xwayland_has_pointer() { grep -qE -- '-> wl_pointer@[0-9]+\.enter\(' "$work/weston.log"; }
    wait_until "weston's pointer entering XWayland" xwayland_has_pointer
    # A press reaches the scene once the compositor has given it the focus, at the start and after
    # each box.
    press_after_focus=1
    walk
    wait_exit 0
    echo "PASS: through weston's XWayland the game reached the win and ended with status 0"
    exit 0
fi

# A Wayland session: Qt picks its platform itself.
protocol=$work/game.log
wrapper=(env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1)
[[ $scenario == close ]] || wrapper+=(QT_WAYLAND_DISABLE_WINDOWDECORATION=1)
start_game

# wait_log FROM REGEX: waits for a line after line FROM of the protocol log to match; prints the
# first that does.
wait_log() {
    local from=$1 pattern=$2 line
    for _ in $(seq "$tries"); do
        line=$(tail -n +"$((from + 1))" "$protocol" | grep -m1 -E "$pattern" || true)
        [[ -n $line ]] && { echo "$line"; return; }
        game_running || fail "the game stopped while waiting for /$pattern/"
        sleep 0.05
    done
    fail "the game's protocol log shows no /$pattern/"
}
mark() { wc -l <"$protocol"; }
number() { sed -E "s/.*$1@([0-9]+).*/\1/" <<<"$2"; }

# The last line up to line TO that matches: "number:line".
last_before() { head -n "$1" "$protocol" | grep -n -E "$2" | tail -n1; }

# A toplevel window with this title, created after line FROM: "toplevel xdg_surface wl_surface".
# Object ids are used again once freed, so each is read from the last line that made it.
wait_toplevel() {
    local from=$1 name=$2 line at toplevel xdg surface
    line=$(wait_log "$from" "xdg_toplevel@[0-9]+\.set_title\(\"${name//./\\.}\"\)")
    toplevel=$(number xdg_toplevel "$line")
    at=$(grep -n -F -x -- "$line" "$protocol" | tail -n1 | cut -d: -f1)
    line=$(last_before "$at" "xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@$toplevel\)")
    xdg=$(number xdg_surface "$line")
    line=$(last_before "${line%%:*}" "get_xdg_surface\(new id xdg_surface@$xdg, wl_surface@[0-9]+\)")
    surface=$(sed -E 's/.*wl_surface@([0-9]+).*/\1/' <<<"$line")
    [[ -n $xdg && -n $surface ]] || fail "no surface for the window '$name'"
    echo "$toplevel $xdg $surface"
}

from=0
window=$(wait_toplevel 0 "$title")
read -r intro_toplevel _ intro_surface <<<"$window"
grep -q "xdg_toplevel@$intro_toplevel.set_app_id(\"$app_id\")" "$protocol" ||
    fail "the intro's app id does not name the desktop entry"
# The compositor gives the new window the keyboard; "&BEGIN >" has the focus, Enter clicks it.
wait_log 0 "wl_keyboard@[0-9]+\.enter\([0-9]+, wl_surface@$intro_surface," >/dev/null
from=$(mark)
xdotool key Return
window=$(wait_toplevel "$from" "$title")
read -r scene_toplevel scene_xdg scene_surface <<<"$window"
wait_log "$from" "xdg_toplevel@$intro_toplevel\.destroy|wl_surface@$intro_surface\.attach\(nil" >/dev/null
wait_log "$from" "wl_keyboard@[0-9]+\.enter\([0-9]+, wl_surface@$scene_surface," >/dev/null

# Wherever the compositor put the scene (651 x 455) on the 1024 x 768 output, it covers the middle.
# The pointer there gives the scene's origin on the output; a second move confirms it.
pointer_events="wl_pointer@[0-9]+\.(enter\([0-9]+, wl_surface@$scene_surface, |motion\([0-9]+, )"
from=$(mark)
xdotool mousemove --sync 2 2
xdotool mousemove --sync 512 384
wait_log "$from" "$pointer_events" >/dev/null
line=$(tail -n +"$((from + 1))" "$protocol" | grep -E "$pointer_events" | tail -n1)
read -r lx ly < <(sed -E 's/.*, ([0-9]+)\.[0-9]+, ([0-9]+)\.[0-9]+\)$/\1 \2/' <<<"$line")
origin_x=$((512 - lx)) origin_y=$((384 - ly))
from=$(mark)
xdotool mousemove --sync 600 450
wait_log "$from" "wl_pointer@[0-9]+\.motion\([0-9]+, $((600 - origin_x))\.0+, $((450 - origin_y))\.0+\)" >/dev/null

# The Wayland driver of the walkthrough. A press at x, y of the scene; the popup this opens is an
# xdg_popup of the scene with its left edge at the pointer; a click on the item.
wl_choose() {
    local thing=$1 item=$2 n count x y line popup px py pw ph
    read -r n count < <(split_items "$3" "$item")
    read -r x y <<<"$4"
    in_thing "$thing" "$x" "$y"
    from=$(mark)
    xdotool mousemove --sync $((origin_x + x)) $((origin_y + y)) click 1
    line=$(wait_log "$from" "get_popup\(new id xdg_popup@[0-9]+, xdg_surface@$scene_xdg, ")
    popup=$(number xdg_popup "$line")
    line=$(wait_log "$from" "xdg_popup@$popup\.configure\(")
    read -r px py pw ph < <(sed -E 's/.*configure\((-?[0-9]+), (-?[0-9]+), ([0-9]+), ([0-9]+)\).*/\1 \2 \3 \4/' <<<"$line")
    [[ $px -eq $x && $py -eq $y ]] || fail "the popup opened at $px,$py of the scene, the pointer is at $x,$y"
    xdotool mousemove --sync $((origin_x + px + pw / 2)) $((origin_y + py + ph * (2 * n - 1) / (2 * count))) click 1
    wait_log "$from" "xdg_popup@$popup\.destroy" >/dev/null
}

# A box: a toplevel whose parent is the scene; Enter closes it once it has the keyboard.
wl_box() {
    local name=$1 window toplevel surface
    window=$(wait_toplevel "$from" "$name")
    read -r toplevel _ surface <<<"$window"
    wait_log "$from" "xdg_toplevel@$toplevel\.set_parent\(xdg_toplevel@$scene_toplevel\)" >/dev/null
    wait_log "$from" "wl_keyboard@[0-9]+\.enter\([0-9]+, wl_surface@$surface," >/dev/null
    from=$(mark)
    xdotool key Return
    wait_log "$from" "xdg_toplevel@$toplevel\.destroy" >/dev/null
}

if [[ $scenario == close ]]; then
    # Qt's title bar is 30 pixels high and 3 wide at the sides; the close box, 18 x 18, stands
    # 8 pixels in from the right end, in the middle of the bar.
    read -r _ _ width _ < <(place window scene)
    xdotool mousemove --sync $((origin_x + 3 + width + 3 - 8 - 9)) $((origin_y + 15)) click 1
    wait_exit 0
    echo "PASS: on weston natively the scene's close box (Qt's title bar) ends the game with status 0"
    exit 0
fi

driver=wl
walk
wait_exit 0
echo "PASS: on weston natively: popups at the pointer, every box a child of the scene, the win with status 0"
