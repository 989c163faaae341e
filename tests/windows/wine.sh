#!/usr/bin/env bash
# Plays the Windows build to the win under Wine: unpacks the zip a Windows player gets, checks what it
# holds, and runs its doreruda.exe on an X server of its own under openbox, with a Wine prefix of its
# own, through the whole walkthrough with real pointer and key events. Every text the player reads
# is taken from the game as a player can take it, with the keyboard, through Wine's clipboard, which
# is the X server's: the story selected and copied out of its box, and each message box copied whole
# (Ctrl+C gives its title, prompt and button).
#
#   wine.sh ZIP XFRAME
# Screenshots of each step go to $QUIB_E2E_SHOTS when it names a folder.
set -euo pipefail

zip=$1 xframe=$2
what="Wine"
source "$(dirname "$0")/../e2e/desktop-lib.sh"
# A program under Wine starts and draws more slowly than a native one.
tries=$((tries * 2))

# ---- The zip ----------------------------------------------------------------------------------------
folder=$executable-1.0.0.0-win64
[[ $(basename "$zip") == "$folder.zip" ]] || fail "the zip is named $(basename "$zip")"
unzip -q "$zip" -d "$work/unpacked"
top=$(ls "$work/unpacked")
[[ $top == "$folder" ]] || fail "the zip holds '$top', not the one folder $folder"
dir=$work/unpacked/$folder
[[ -f $dir/$executable.exe && -f $dir/LICENSE.txt ]] || fail "the zip lacks $executable.exe or LICENSE.txt: $(ls "$dir")"
cmp -s "$dir/LICENSE.txt" "$(dirname "$0")/../../LICENSE" || fail "LICENSE.txt is not the game's licence"
[[ -s $dir/licenses/Qt/copyright && -s $dir/licenses/Qt/LGPL-3.0-only.txt ]] ||
    fail "the zip lacks Qt's licence texts"
grep -qs 'scripts/windows.sh' "$dir/licenses/Qt/RELINKING.txt" ||
    fail "the zip does not say how to build the game against another Qt"
cmp -s "$dir/licenses/DejaVu/LICENSE.txt" "$(dirname "$0")/../../assets/font/LICENSE.txt" ||
    fail "the zip lacks the licence of the game's font"
dlls=$(find "$dir" -iname '*.dll')
[[ -z $dlls ]] || fail "DLLs beside the game: $dlls"

# ---- Wine, on its own display -------------------------------------------------------------------------
start_xvfb
start_openbox

export WINEPREFIX=$work/wineprefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko to offer: the game needs neither, and their installers would open dialogs.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The Wine server and every Windows process of this prefix end with the test.
stop_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    cleanup
}
trap stop_wine EXIT
wineboot --init >"$work/wineboot.log" 2>&1 || fail "wineboot could not make the prefix"
wineserver -w

game=$dir/$executable.exe
wrapper=(wine)
start_game

# The clipboard holds `want` (Windows' line ends read as the X server's).
clipboard_is() {
    clipboard=$(xclip -selection clipboard -o 2>/dev/null | tr -d '\r' || true)
    [[ $clipboard == "$1" ]]
}
expect_clipboard() {
    retry clipboard_is "$1" || fail "the clipboard holds '$clipboard', expected '$1'"
}

# Each box, before it is answered: Ctrl+C copies it as title, prompt and its one button between
# lines of dashes.
dashes=---------------------------
copy_box() {
    local id=$1 title=$2 prompt=$3
    wait_focus "$id"
    shot "$title $prompt"
    xdotool key ctrl+c
    expect_clipboard "$(printf '%s\n' "$dashes" "$title" "$dashes" "$prompt" "$dashes" "OK   " "$dashes")"
}
on_box=copy_box

# ---- The intro ----------------------------------------------------------------------------------------
# Wine places a window's client area where the program asks, and openbox leaves it there: both
# windows stand where the game puts them.
open_intro
wait_focus "$intro"
retry "$xframe" painted "$intro" - >/dev/null || fail "the intro window was never drawn"
shot intro
read -r ix iy _ _ < <(geometry "$intro")

# The story, selected in its box and copied: all of it, as it is told.
xdotool mousemove --sync $((ix + 5 + 113)) $((iy + 85 + 73)) click 1
xdotool key ctrl+a ctrl+c
expect_clipboard "$story"
shot story
# ... and all of it in view: the box, txtIntro at (5, 85), 226 x 146, stands as it is while the
# keyboard takes its cursor to the end of the story, where a story longer than the box would scroll
# its first line away. The picture is taken once two readings agree; the keys are known to be handled
# once the copy of the selection they leave (all but the last letter) is on the clipboard.
same_picture() {
    "$xframe" save "$intro" "$work/intro.again" && cmp -s "$work/intro" "$work/intro.again" && return 0
    mv "$work/intro.again" "$work/intro"
    return 1
}
"$xframe" save "$intro" "$work/intro"
retry same_picture || fail "the intro window does not hold still"
xdotool key shift+ctrl+End shift+Left ctrl+c
expect_clipboard "${story%?}"
# Only the box's first line, 2 pixels in and 14 tall at most, is compared: the end of the selection
# has changed further down.
"$xframe" unmoved "$intro" "$work/intro" 5 $((85 + 2 + 14)) 226 $((146 - 2 - 14)) >"$work/unmoved.log" ||
    fail "the story scrolls in its box, it is longer than the box"

# ---- The scene, every verb of every thing, to the win ---------------------------------------------------
hand_over click
focus_scene
retry "$xframe" painted "$scene" - >/dev/null || fail "the scene window was never drawn"
shot scene
press_after_focus=1
walk
end_of_game
echo "PASS: the zip's $executable.exe played to the win under Wine, every text as told, status 0"
