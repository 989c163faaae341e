#!/usr/bin/env bash
# The real game under a real window manager (openbox, with Debian's own configuration) on Xvfb,
# driven by real pointer and key events through the frames the window manager draws.
#
#   wm.sh DORERUDA XCLOSE XFRAME BUILD_DIR SCENARIO
#   SCENARIO: win          both windows framed, captioned, at their places, with the icon; WM_CLASS
#                          names the installed desktop entry; every box a modal transient above the
#                          scene with its whole title in its title bar; the win ends with status 0
#             maximize     the scene maximized and restored through its title bar keeps its picture
#                          in place with white beyond; its close box ends the game with status 0
#             close-intro  the intro's close box ends the game with status 0
# Screenshots of each step go to $QUIB_E2E_SHOTS when it names a folder.
game=$1 xclose=$2 xframe=$3 build=$4 scenario=$5
what="openbox, $scenario"
source "$(dirname "$0")/desktop-lib.sh"

start_xvfb
start_openbox

# One property of a window, as xprop prints its value.
property() { xprop -id "$1" "$2" | sed -En "s/^$2(\([^)]*\))?(: | = )//p"; }

# A window the window manager has framed, with the caption in its title bar and the icon on it.
expect_framed() {
    local id=$1 extents
    extents=$(property "$id" _NET_FRAME_EXTENTS)
    [[ $extents =~ ^[0-9]+,\ [0-9]+,\ ([0-9]+), ]] && ((BASH_REMATCH[1] >= 10)) ||
        fail "window $id has no title bar (frame extents: '$extents')"
    [[ $(property "$id" _NET_WM_VISIBLE_NAME) == "\"$title\"" ]] || fail "window $id's frame shows another caption"
    xprop -id "$id" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "window $id carries no 32 x 32 icon"
}

# The close box at the right end of a window's title bar, and the middle of that bar.
close_box() {
    local x y w _ r t
    read -r x y w _ < <(geometry "$1")
    IFS=', ' read -r _ r t _ < <(property "$1" _NET_FRAME_EXTENTS)
    echo $((x + w + r - 10)) $((y - t / 2))
}
title_middle() {
    local x y w _ t
    read -r x y w _ < <(geometry "$1")
    IFS=', ' read -r _ _ t _ < <(property "$1" _NET_FRAME_EXTENTS)
    echo $((x + w / 2)) $((y - t / 2))
}

# Where the text of a box title, as a wide reference window shows it, is kept.
reference() { echo "$work/title-$(tr -c 'a-zA-Z0-9\n' - <<<"$1")"; }

# The title bar of a wide reference window shows each title whole; its text is what a box's title
# bar must show too. xmessage is an X client like any other, framed by the same window manager.
save_title() {
    local name=$1 file pid id=""
    file=$(reference "$name")
    xmessage -title "$name" "$(printf '%*s' 160 '')" >"$work/xmessage.log" 2>&1 &
    pid=$!
    for _ in $(seq "$tries"); do
        id=$(xdotool search --onlyvisible --name "^${name//./\\.}\$" 2>/dev/null | head -n1 || true)
        [[ -n $id ]] && focused "$id" && break
        # Shown but not given the focus (the window manager may hold it back from a window that
        # comes while another goes): the reference asks for it, as its title is read as focused.
        [[ -n $id ]] && { xdotool windowactivate "$id" 2>/dev/null || true; }
        kill -0 "$pid" 2>/dev/null || fail "the reference window '$name' ended: $(cat "$work/xmessage.log")"
        sleep 0.05
    done
    [[ -n $id ]] || fail "the reference window '$name' did not open: $(cat "$work/xmessage.log"); windows: $(xwininfo -root -tree | grep -c 0x)"
    # The window manager redraws the frame once it has focused the window: the title text is taken
    # once two readings agree.
    retry "$xframe" title-save "$id" "$file" 2>/dev/null
    retry same_title "$id" "$file" || fail "the reference title '$name' could not be read"
    kill "$pid"
    wait_gone "$id"
}

same_title() {
    "$xframe" title-save "$1" "$2.again" 2>/dev/null && cmp -s "$2" "$2.again" && return 0
    mv "$2.again" "$2" 2>/dev/null
    return 1
}

# Each box: a modal transient of the scene, above it, its whole title in its title bar.
check_box() {
    local id=$1 name=$2 stacking
    [[ $(property "$id" WM_TRANSIENT_FOR) == "window id # $(printf "0x%x" "$scene")" ]] ||
        fail "the box '$name' is not a transient of the scene"
    property "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the box '$name' is not modal"
    stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    # The client list stacks from the bottom.
    [[ " $stacking " == *" $(printf '0x%x' "$scene") "*"$(printf '0x%x' "$id") "* ]] ||
        fail "the box '$name' is not above the scene (stacking: $stacking)"
    wait_focus "$id"
    retry "$xframe" title-find "$id" "$(reference "$name")" >"$work/find" ||
        fail "the box '$name' cuts its title: $(tail -n1 "$work/find")"
    shot "$name"
}

maximized() { property "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
restored() { ! maximized "$1"; }

if [[ $scenario == win ]]; then
    while IFS= read -r name; do save_title "$name"; done < <(box_titles)
fi

start_game
open_intro
expect_framed "$intro"
shot intro

if [[ $scenario == close-intro ]]; then
    xdotool mousemove --sync $(close_box "$intro") click 1
    wait_exit 0
    echo "PASS: under openbox the intro's close box ends the game with status 0"
    exit 0
fi

if [[ $scenario == win ]]; then
    # The windows' class is the desktop entry's StartupWMClass, as installed.
    cmake --install "$build" --component desktop --prefix "$work/prefix" >/dev/null
    entry=$(find "$work/prefix" -name "$app_id.desktop")
    [[ -n $entry ]] || fail "the desktop entry was not installed"
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [[ -n $wm_class ]] || fail "the installed desktop entry has no StartupWMClass"
    class=$(property "$intro" WM_CLASS)
    [[ $class =~ ^\"[^\"]*\",\ \"(.*)\"$ && ${BASH_REMATCH[1]} == "$wm_class" ]] ||
        fail "WM_CLASS is $class, the desktop entry's StartupWMClass '$wm_class'"
fi

wait_focus "$intro"
retry "$xframe" painted "$intro" - >/dev/null || fail "the intro window was never drawn"
# "&BEGIN >" holds the focus: Enter clicks it. (A press on it is what the other end-to-end tests do;
# under openbox on a loaded machine a first press on a newly framed window was at times lost.)
hand_over key
expect_framed "$scene"
focus_scene
retry "$xframe" painted "$scene" - >/dev/null || fail "the scene window was never drawn"
shot scene

if [[ $scenario == maximize ]]; then
    # The pointer leaves the scene, so that nothing but the fire changes while it is read.
    xdotool mousemove --sync 1500 1100
    "$xframe" save "$scene" "$work/scene"
    # A double click on the title bar maximizes the window, another restores it.
    xdotool mousemove --sync $(title_middle "$scene") click --repeat 2 --delay 100 1
    wait_until "maximizing the scene" maximized "$scene"
    read -r _ _ w h < <(geometry "$scene")
    ((w > 1000 && h > 1000)) || fail "the maximized scene is ${w}x$h"
    xdotool mousemove --sync 1500 1150
    # Only the thing that turns on its own may change.
    read -r turns_at < <(place thing "$turning")
    retry "$xframe" unmoved "$scene" "$work/scene" $turns_at >"$work/unmoved" ||
        fail "maximized, the scene moved or is not white beyond: $(tail -n1 "$work/unmoved")"
    shot maximized
    xdotool mousemove --sync $(title_middle "$scene") click --repeat 2 --delay 100 1
    wait_until "restoring the scene" restored "$scene"
    retry in_place "$scene" scene || true
    expect_geometry "$scene" scene
    xdotool mousemove --sync 1500 1100
    retry "$xframe" unmoved "$scene" "$work/scene" $turns_at >"$work/unmoved" ||
        fail "restored, the scene changed: $(tail -n1 "$work/unmoved")"
    xdotool mousemove --sync $(close_box "$scene") click 1
    wait_exit 0
    echo "PASS: under openbox the scene maximized and restored in place; its close box ends the game with status 0"
    exit 0
fi

on_box=check_box
walk
end_of_game
echo "PASS: under openbox, framed windows at their places, boxes with their whole titles, the win with status 0"
