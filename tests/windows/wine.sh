#!/usr/bin/env bash
# Plays the Windows build to the win under Wine, as a Windows player gets it, on an X server of its
# own under openbox, with real pointer and key events, and with a home folder, XDG folders and a Wine
# prefix of its own (Wine's menu builder off): the real home folder is left untouched, and checked.
# Every text the player reads is taken from the game as a player can take it, with the keyboard,
# through Wine's clipboard, which is the X server's: the story selected and copied out of its box,
# line by line as the box wraps it, and each message box copied whole (Ctrl+C gives its title, prompt
# and button).
#
#   wine.sh zip ZIP XFRAME VERSION LINUX_GAME READBOX
#       unpacks the zip and checks what it holds; provokes a start-up failure and reads its message
#       box (with READBOX, readbox.exe); plays the Linux build of the game to the win on the same display, then the zip's
#       doreruda.exe, and fails where the two differ in the story's lines or in the size of a box
#       or popup.
#   wine.sh installer SETUP XFRAME VERSION COMPANY
#       installs the game silently, checks the folder, the Start-menu shortcut and the uninstall
#       entry, plays the game started from the shortcut's target to the win, uninstalls it silently
#       and checks that nothing of it is left.
#
# VERSION is the build's version. Screenshots of each step go to $QUIB_E2E_SHOTS when it names a folder.
set -euo pipefail

mode=$1 xframe=$3 version=$4
case $mode in
zip) zip=$2 linux_game=$5 readbox=$6 ;;
installer) setup=$2 company=$5 ;;
*) echo "usage: wine.sh zip|installer ..." >&2 && exit 2 ;;
esac
what="Wine, $mode"
source "$(dirname "$0")/../e2e/desktop-lib.sh"
# A program under Wine starts and draws more slowly than a native one.
tries=$((tries * 2))
sizes=/dev/null

# ---- A home of its own ------------------------------------------------------------------------------
# The real home folder, as the environment and the user database name it: Wine writes menus, icons,
# MIME data and its prefix there unless told otherwise. Nothing there may change while the test runs.
real_homes=("${HOME:-}" "$(getent passwd "$(id -u)" | cut -d: -f6)")
touch "$work/start"
# Where Wine and its menu builder write, below a home folder.
wine_writes=(.wine .local/share/applications .local/share/icons .local/share/mime
    .local/share/desktop-directories .config/menus .cache/wine)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
homes_untouched() {
    local home place changed
    for home in "${real_homes[@]}"; do
        [[ -n $home && -d $home ]] || continue
        for place in "${wine_writes[@]}"; do
            [[ -e $home/$place ]] || continue
            changed=$(find "$home/$place" -newer "$work/start" -print -quit 2>/dev/null || true)
            [[ -z $changed ]] || fail "the real home folder was written to: $changed"
        done
    done
    # Wine's menu builder is off: not even the test's own home holds a menu, an icon or a MIME type.
    for place in "${wine_writes[@]:1}"; do
        changed=$(find "$HOME/$place" -type f -print -quit 2>/dev/null || true)
        [[ -z $changed ]] || fail "Wine's menu builder wrote $changed"
    done
}

# ---- Wine, on its own display -------------------------------------------------------------------------

export WINEPREFIX=$work/wineprefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko to offer: the game needs neither, and their installers would open dialogs. No menu
# builder: it would copy every shortcut and file type into the desktop's menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The Wine server and every Windows process of this prefix end with the test.
stop_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    cleanup
}
trap stop_wine EXIT
wineboot_on() {
    wineboot --init >"$work/wineboot.log" 2>&1 || fail "wineboot could not make the prefix"
    wineserver -w
}

# The clipboard holds `want` (Windows' line ends read as the X server's).
clipboard_is() {
    clipboard=$(xclip -selection clipboard -o 2>/dev/null | tr -d '\r' || true)
    [[ $clipboard == "$1" ]]
}
expect_clipboard() {
    retry clipboard_is "$1" || fail "the clipboard holds '$clipboard', expected '$1'"
}
clipboard_is_not() { ! clipboard_is "$1"; }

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

# ---- A start-up failure ---------------------------------------------------------------------------------
# As a player starting the game from Explorer meets one: a screen of 8 bits a pixel, on which the game
# cannot draw (on an X server of its own, with no window manager). Its one line shows in a box titled
# with the application title, the same line goes to standard error, and the game ends with status 1
# once the box is closed.
read_box() { wine "$readbox" "$app_title" 2>/dev/null | tr -d '\r' >"$work/box" && [[ -s $work/box ]]; }
failure_box() {
    local box failure
    wrapper=(wine)
    start_game
    box=$(wait_window "$app_title")
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    wait_focus "$box"
    shot "start-up failure"
    # Read through its controls, as Wine's message box copies nothing with Ctrl+C.
    retry read_box || fail "the failure's box could not be read: $(cat "$work/box" 2>/dev/null)"
    failure=$(sed -n 's/^Static: //p' "$work/box")
    [[ $failure == "$executable: cannot draw on this display: its screen has 8 bits a pixel"* ]] ||
        fail "the failure's box says '$failure'"
    [[ $(sort "$work/box") == "$(printf '%s\n' "Button: OK" "Static: $failure" "Title: $app_title")" ]] ||
        fail "the failure's box is not its title, its one line and OK: $(cat "$work/box")"
    xdotool key Return
    wait_gone "$box"
    wait_exit 1
    # (Debian's wine launcher may add a word of its own about 32-bit Wine; the C run time ends lines
    # as Windows does.)
    [[ $(tr -d '\r' <"$work/game.log" | grep -cxF "$failure") == 1 ]] ||
        fail "standard error does not hold the box's line '$failure' once: $(cat "$work/game.log")"
    wineserver -k 2>/dev/null || true
    wineserver -w
}

# ---- What the player sees, to compare with the Linux build -----------------------------------------------
# The story's lines as its box wraps them, each selected from its start to its end by the keyboard
# (Home, Shift+End) and copied, until the lines hold the whole story; into FILE.
story_lines() {
    local file=$1 sentinel="(nothing copied)" joined="" n=0
    : >"$file"
    xdotool key ctrl+Home
    while [[ ${joined// /} != "${story// /}" ]]; do
        n=$((n + 1))
        ((n <= 40)) || fail "the story's lines, copied one by one, do not make the story: $(cat "$file")"
        printf '%s' "$sentinel" | xclip -selection clipboard -i
        retry clipboard_is "$sentinel" || fail "the clipboard does not take a text"
        xdotool key Home shift+End ctrl+c
        retry clipboard_is_not "$sentinel" || fail "line $n of the story could not be copied"
        printf '%s\n' "$clipboard" >>"$file"
        joined+=$clipboard
        xdotool key Down
    done
}
# Each box's and each popup's size, in the order they come, into $sizes.
record_box() { echo "box '$2' $(geometry "$1" | cut -d' ' -f3,4)" >>"$sizes"; }
eval "unrecorded_$(declare -f open_popup)"
open_popup() {
    local popup
    popup=$(unrecorded_open_popup "$@")
    echo "popup at $(geometry "$popup" | cut -d' ' -f3,4)" >>"$sizes"
    echo "$popup"
}

# The story in its box, as the player reads it: all of it copied at once, all of it in view, then
# line by line into FILE.
read_story() {
    local file=$1 ix iy
    read -r ix iy _ _ < <(geometry "$intro")
    # The story, selected in its box and copied: all of it, as it is told.
    xdotool mousemove --sync $((ix + 5 + 113)) $((iy + 85 + 73)) click 1
    xdotool key ctrl+a ctrl+c
    expect_clipboard "$story"
    shot story
    # ... and all of it in view: the box, txtIntro at (5, 85), 226 x 146, stands as it is while the
    # keyboard takes its cursor to the end of the story, where a story longer than the box would
    # scroll its first line away. The picture is taken once two readings agree; the keys are known to
    # be handled once the copy of the selection they leave (all but the last letter) is on the
    # clipboard.
    "$xframe" save "$intro" "$work/intro"
    retry same_picture || fail "the intro window does not hold still"
    xdotool key shift+ctrl+End shift+Left ctrl+c
    expect_clipboard "${story%?}"
    # Only the box's first line, 2 pixels in and 14 tall at most, is compared: the end of the
    # selection has changed further down.
    "$xframe" unmoved "$intro" "$work/intro" 5 $((85 + 2 + 14)) 226 $((146 - 2 - 14)) >"$work/unmoved.log" ||
        fail "the story scrolls in its box, it is longer than the box"
    story_lines "$file"
}
same_picture() {
    "$xframe" save "$intro" "$work/intro.again" && cmp -s "$work/intro" "$work/intro.again" && return 0
    mv "$work/intro.again" "$work/intro"
    return 1
}

scene_alone() { [[ $(visible_windows) == "$scene" ]]; }

# The whole game: the intro and its story (its lines into LINES), the scene, every verb of every
# thing, to the win.
play() {
    local lines=$1
    open_intro
    wait_focus "$intro"
    retry "$xframe" painted "$intro" - >/dev/null || fail "the intro window was never drawn"
    shot intro
    read_story "$lines"
    hand_over click
    # Under load Wine may take a moment more to take a window of its own off the screen.
    retry scene_alone ||
        fail "windows other than the scene $scene are shown: $(for id in $(visible_windows); do xwininfo -id "$id" | grep -E 'Window id|Map State|geometry'; done)"
    focus_scene
    retry "$xframe" painted "$scene" - >/dev/null || fail "the scene window was never drawn"
    shot scene
    press_after_focus=1
    walk
    end_of_game
}

# ---- The zip ----------------------------------------------------------------------------------------
if [[ $mode == zip ]]; then
    folder=$executable-$version-win64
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

    game=$dir/$executable.exe
    start_xvfb 1024x768x8
    wineboot_on
    failure_box
    start_xvfb
    start_openbox

    # The Linux build on the same display, then the zip's doreruda.exe.
    sizes=$work/linux-sizes on_box=record_box game=$linux_game wrapper=()
    start_game
    play "$work/linux-lines"

    wine_box() {
        record_box "$@"
        copy_box "$@"
    }
    sizes=$work/wine-sizes on_box=wine_box game=$dir/$executable.exe wrapper=(wine)
    start_game
    play "$work/wine-lines"
    diff -u "$work/linux-lines" "$work/wine-lines" >"$work/lines.diff" ||
        complain "the story wraps otherwise than on Linux:"$'\n'"$(cat "$work/lines.diff")"
    diff -u "$work/linux-sizes" "$work/wine-sizes" >"$work/sizes.diff" ||
        complain "boxes or popups are of other sizes than on Linux:"$'\n'"$(cat "$work/sizes.diff")"
    homes_untouched
    ((failures == 0)) || exit 1
    echo "PASS: the zip's $executable.exe played to the win under Wine, every text as told, laid out as on Linux, status 0; a start-up failure shown in its box"
    exit 0
fi

# ---- The installer -------------------------------------------------------------------------------------
[[ $(basename "$setup") == "$executable-$version-win64-setup.exe" ]] || fail "the installer is named $(basename "$setup")"
start_xvfb
start_openbox
wineboot_on
users=$WINEPREFIX/drive_c/users
(cd "$users" && find . | sort) >"$work/before"
wine "$setup" /S >"$work/setup.log" 2>&1 || fail "the installer failed, status $?"
wineserver -w

# The uninstall entry, as Windows' list of installed programs reads it.
entry='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\'$app_title
wine reg query "$entry" >"$work/entry" 2>&1 || fail "no uninstall entry $entry: $(cat "$work/entry")"
value() { tr -d '\r' <"$work/entry" | sed -n "s/^    $1    REG_[A-Z_]*    //p"; }
folder=$(value InstallLocation)
[[ $folder == 'C:\users\'*'\AppData\Local\Programs\'"$app_title" ]] ||
    fail "the game went to '$folder', not the player's own programs folder"
for expected in "DisplayName=$app_title" "DisplayVersion=$version" "Publisher=$company" \
    "DisplayIcon=$folder\\$executable.exe,0" "UninstallString=\"$folder\\uninstall.exe\"" \
    "QuietUninstallString=\"$folder\\uninstall.exe\" /S" "NoModify=0x1" "NoRepair=0x1"; do
    [[ $(value "${expected%%=*}") == "${expected#*=}" ]] ||
        complain "the uninstall entry's ${expected%%=*} is '$(value "${expected%%=*}")', expected '${expected#*=}'"
done
unix_folder=$(winepath -u "$folder" 2>/dev/null)
cmp -s "$unix_folder/$executable.exe" "$(dirname "$setup")/$executable.exe" ||
    fail "the installed $executable.exe is not the one built"
cmp -s "$unix_folder/LICENSE.txt" "$(dirname "$0")/../../LICENSE" || fail "the installed LICENSE.txt is not the game's licence"
[[ -s $unix_folder/licenses/Qt/LGPL-3.0-only.txt ]] || fail "the installed game lacks Qt's licence texts"

# The shortcut in the player's Start menu, as Explorer follows it.
shortcut=$users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/$app_title.lnk
[[ -f $shortcut ]] || fail "no Start-menu shortcut '$app_title': $(cd "$users" && find . -name '*.lnk')"
mapfile -t link < <(python3 "$(dirname "$0")/shortcut.py" "$shortcut")
[[ ${link[0]} == "$folder\\$executable.exe" ]] || fail "the shortcut starts '${link[0]}'"
[[ ${link[1]} == "$folder" ]] || complain "the shortcut starts the game in '${link[1]}'"
[[ -z ${link[2]} ]] || complain "the shortcut gives the game the arguments '${link[2]}'"
[[ ${link[3]} == "${link[0]}" && ${link[4]} == 0 ]] ||
    complain "the shortcut's icon is number ${link[4]} of '${link[3]}', not the game's own"
((failures == 0)) || exit 1

# The game, started from the shortcut's target in the shortcut's folder, to the win; each box copied.
on_box=copy_box game=${link[0]} wrapper=(wine)
cd "$unix_folder"
start_game
play "$work/lines"
cd "$work"

# Uninstalled silently, as the entry says: nothing of it is left, in the folders or the registry.
quiet=$(value QuietUninstallString)
uninstaller=${quiet%\" /S}
wine "${uninstaller#\"}" /S >"$work/uninstall.log" 2>&1 || fail "the uninstaller failed, status $?"
wineserver -w
# The uninstaller runs from a copy of itself in the temporary folder, which Windows removes at its
# next start, as the uninstaller asks: the prefix is started again.
wineboot --restart >>"$work/wineboot.log" 2>&1 || fail "wineboot could not start the prefix again"
wineserver -w
[[ ! -e $unix_folder ]] || fail "the game's folder is left: $(ls -A "$unix_folder")"
[[ ! -e $shortcut ]] || fail "the Start-menu shortcut is left"
! wine reg query "$entry" >/dev/null 2>&1 || fail "the uninstall entry is left"
(cd "$users" && find . | sort) >"$work/after"
diff -u "$work/before" "$work/after" >"$work/left.diff" ||
    fail "the player's folders are not as before the installer:"$'\n'"$(cat "$work/left.diff")"
homes_untouched
((failures == 0)) || exit 1
echo "PASS: $(basename "$setup") installed silently, the game started from its shortcut played to the win, and uninstalled leaving nothing"
