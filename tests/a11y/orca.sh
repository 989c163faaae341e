#!/usr/bin/env bash
# The real game played by keys alone with Debian's screen reader, Orca, as a blind player plays it:
# under openbox, with speech going through speech-dispatcher (espeak-ng, to libao's null device),
# Orca started before the game, and the game finding the screen reader through the accessibility
# bus's flags alone. Each step waits for what Orca says, read from its debug log: the windows and
# what they are, the buttons and things as Tab reaches them, the first item of each popup as it
# opens and each item Down reaches, every box's title and prompt, the thing the focus comes back to
# after each box (or moves on to, when the thing is gone), and the win. Run it inside buses.sh.
#
#   buses.sh LAUNCHER orca.sh DORERUDA [late]
# With "late" the game starts first, on a bus whose flags are off, as on a desktop where no screen
# reader runs yet, and Orca comes once the intro is shown (and turns the flags on, as it does).
# What Orca said, in order, is printed at the end.
game=$1 late=${2:-}
what="Orca"
source "$(dirname "$0")/../e2e/desktop-lib.sh"

# The game turns its bridge on only because a screen reader asks for it.
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$work/orca"

HOME=$work start_helper openbox --config-file /etc/xdg/openbox/rc.xml --sm-disable >"$work/openbox.log" 2>&1
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until "the start of openbox" wm_ready

# Speech: espeak-ng through speech-dispatcher, its sound to libao's null device.
echo "default_driver=null" >"$HOME/.libao"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
LogDir "$work"
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
CONF
start_helper speech-dispatcher --run-single --timeout 0 >"$work/speech-dispatcher.log" 2>&1
wait_until "the start of speech-dispatcher" test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock"

# Orca writes its debug log line by line, so that each utterance can be read as soon as it is said.
cat >"$work/orca/orca-customizations.py" <<'PY'
import orca.debug
orca.debug.debugFile.reconfigure(line_buffering=True)
PY
speech="$work/orca-debug.log"
# Orca refuses to start while any other process of this user is named "orca", on any display, and
# one started with --replace kills the others: under a process name of its own (orca-alone.py) it
# neither stops for nor is stopped by the player's own Orca or one of a test beside it.
# A screen reader of the same user already runs (its process name is all Orca looks at): it stays.
mkdir -p "$work/bin"
cp "$(command -v sleep)" "$work/bin/orca"
start_helper "$work/bin/orca" infinity
players_orca=${helpers[-1]}
orca=$(command -v orca)
start_orca() {
    start_helper setsid "$(sed -n '1s/^#! *//p' "$orca")" "$(dirname "$0")/orca-alone.py" quib-test-orca "$orca" \
        --user-prefs "$work/orca" --debug-file "$speech" >"$work/orca.log" 2>&1
    # Orca may linger while it shuts down: its process group is ended at once.
    orca_group=${helpers[-1]}
}
orca_group=""
trap '[[ -n $orca_group ]] && kill -KILL -- "-$orca_group" 2>/dev/null; [[ -n ${QUIB_ORCA_KEEP:-} ]] && cp "$speech" "$QUIB_ORCA_KEEP"; cleanup' EXIT

# What Orca said, one utterance a line, and how many of them the test has taken in.
said() { grep -a "SPEECH OUTPUT: '" "$speech" 2>/dev/null | sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)' \?{.*$/\1/p"; }
heard=0
# said_since N TEXT: TEXT is among what Orca said after the first N utterances; prints its number.
said_since() { said | awk -v from="$1" -v text="$2" 'NR > from && $0 == text { print NR; found = 1; exit } END { exit !found }'; }
# hear TEXT...: Orca says each, in this order, after what was heard before.
hear() {
    local text n
    for text in "$@"; do
        n=$(retry said_since "$heard" "$text") ||
            fail "Orca did not say '$text'; after '$(said | awk -v n="$heard" 'NR == n')' it said: $(said | tail -n +$((heard + 1)) | paste -sd '|')"
        heard=$n
    done
}
if [[ -z $late ]]; then
    start_orca
    hear "Screen reader on."
    start_game
    open_intro
    hear "$title frame." "$story" "BEGIN > push button."
else
    a11y_bus_up() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
    }
    wait_until "the start of the accessibility bus" a11y_bus_up
    for flag in IsEnabled ScreenReaderEnabled; do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
            string:org.a11y.Status string:$flag variant:boolean:false >/dev/null
    done
    start_game
    open_intro
    start_orca
    hear "Screen reader on."
fi
kill -0 "$players_orca" 2>/dev/null || fail "the screen reader already running was stopped"
hand_over key
hear "$title frame." "The farmyard, where the quest begins." "Quit push button."

# The keyboard path: the two buttons, then the things a mouse player acts on, in reading order:
# those that open a popup, and the bucket in the inventory, which a press drags (nothing takes the
# drop), read as an image.
dragged="Bucket of water in the inventory"
path=(Quit About)
set_things() {
    local items item
    IFS=, read -r -a items <<<"$1"
    path=(Quit About)
    for item in "${items[@]}"; do
        trim item
        [[ $(thing_menu "$item") != - || $item == "$dragged" ]] && path+=("$item")
    done
    return 0
}
set_things "$(IFS='|' read -r -a f <<<"${steps[0]}" && echo "${f[1]}")"
focus=Quit

key() { xdotool key "$1"; }

# A stop of the path as Orca says it.
stop_said() { [[ $1 == "$dragged" ]] && echo "$1 image." || echo "$1 push button."; }

# stop_said_since N: the next stop of the path Orca said after the first N utterances, as
# "number utterance".
stop_said_since() {
    said | awk -v from="$1" 'NR > from && / (push button|image)\.$/ { print NR, $0; found = 1; exit }
        END { exit !found }'
}

# step_focus KEY: Tab or Shift+Tab takes the focus to the next (or previous) stop of the path, round
# to the start, exactly: Orca says that stop and no other.
step_focus() {
    local n stop i wanted
    for i in "${!path[@]}"; do [[ ${path[i]} == "$focus" ]] && break; done
    [[ ${path[i]} == "$focus" ]] || fail "the focus, '$focus', is not on the path (${path[*]})"
    if [[ $1 == Tab ]]; then
        wanted=${path[(i + 1) % ${#path[@]}]}
    else
        wanted=${path[(i + ${#path[@]} - 1) % ${#path[@]}]}
    fi
    key "$1"
    read -r n stop < <(retry stop_said_since "$heard") || fail "Orca said no stop of the path after $1 from '$focus'"
    [[ $stop == "$(stop_said "$wanted")" ]] ||
        fail "$1 from '$focus' reached '$stop', not '$wanted' (the path: ${path[*]})"
    heard=$n
    focus=$wanted
}

# Tab until the focus is on the thing, each Tab to the next stop.
tab_to() {
    local tries_left
    for ((tries_left = ${#path[@]}; tries_left > 0; tries_left--)); do
        [[ $focus == "$1" ]] && return
        step_focus Tab
    done
    [[ $focus == "$1" ]] || fail "Tab never reached '$1' (the path: ${path[*]})"
}

# reads_after A B: the thing B reads after A, top to bottom, then left to right.
reads_after() {
    local ax ay bx by
    read -r ax ay _ _ < <(place thing "$1")
    read -r bx by _ _ < <(place thing "$2")
    ((by > ay || (by == ay && bx > ax)))
}

# Where the focus goes when the scene has the keyboard again: back on the chosen thing while it is
# there, else on the next thing after its place, else on the first.
chosen=""
focus_back() {
    local t
    [[ -n $chosen ]] || return 0
    focus=""
    for t in "${path[@]:2}"; do [[ $t == "$chosen" ]] && focus=$t && break; done
    if [[ -z $focus ]]; then
        focus=${path[2]}
        for t in "${path[@]:2}"; do reads_after "$chosen" "$t" && focus=$t && break; done
    fi
    hear "$(stop_said "$focus")"
    chosen=""
}

# The scene's things from here on. After "Use water" the campfire is gone and the washed-out
# campfire has come in where it stood: the focus goes there at once.
use_water=0
carried_heard=0
orca_things() {
    set_things "$1"
    if ((use_water)); then
        focus_back
        use_water=0
    fi
}

# Opens the thing's popup with Enter: its first item is said at once; Down to the item, then Enter.
orca_choose() {
    local thing=$1 item=$2 items listed
    IFS=, read -r -a items <<<"$3"
    focus_back
    # Once the bucket is carried, a round of the path hears it in the inventory.
    if ((!carried_heard)) && [[ " ${path[*]} " == *" $dragged "* ]]; then
        for _ in "${path[@]}"; do step_focus Tab; done
        carried_heard=1
    fi
    tab_to "$thing"
    key Return
    for listed in "${items[@]}"; do
        trim listed
        hear "$(spoken "$listed")"
        [[ $listed == "$item" ]] && break
        key Down
    done
    key Return
    chosen=$thing
    [[ $item == "Use water" ]] && use_water=1 || true
}

# A name as Orca says it: one that ends in a letter or digit gets a full stop.
spoken() { [[ $1 =~ [[:alnum:]]$ ]] && echo "$1." || echo "$1"; }

# A box: Orca reads its title and prompt, then its OK button; Enter answers it.
orca_box() {
    hear "$(spoken "alert $1")" "$2" "OK push button."
    key Return
}

# Before the walkthrough: Tab round the whole path, and Shift+Tab round it the other way.
for _ in "${path[@]}"; do step_focus Tab; done
for _ in "${path[@]}"; do step_focus shift+Tab; done
[[ $focus == Quit ]] || fail "round the path, the focus ended on '$focus', not on Quit"

# Escape closes a popup and the focus is back on its thing.
tab_to Sun
key Return
hear "Look at."
key Escape
hear "Sun push button."

driver=orca
walk
wait_exit 0
((carried_heard)) || fail "the bucket in the inventory was never on the path"

# After "Use water" the washed-out campfire, where the campfire stood, is heard once and nothing
# else: no pane between, no second time (beside the window's name, which Orca says as the scene
# comes back from the popup), up to the next popup's first item.
after_use=$(said | awk '/^Use water\.$/ { on = 1; next } on && /^Look at\.$/ { exit } on && !/^[a-z_]+ $/' | paste -sd '|')
[[ $after_use == "$title frame.|Washed-out campfire push button." ]] ||
    fail "after 'Use water' Orca said: $after_use"

echo "What Orca said:"
said | sed 's/^/  /'
echo "PASS: played to the win by keys alone, hearing every step from Orca"
