#!/usr/bin/env bash
# The real game played by keys alone with Debian's screen reader, Orca, as a blind player plays it:
# under openbox, with speech going through speech-dispatcher (espeak-ng, to libao's null device),
# Orca started before the game, and the game finding the screen reader through the accessibility
# bus's flags alone. Each step waits for what Orca says, read from its debug log: the windows and
# what they are, the buttons and things as Tab reaches them, the first item of each popup as it
# opens and each item Down reaches, every box's title and prompt, the thing the focus comes back to
# after each box (or moves on to, when the thing is gone), and the win. Run it inside buses.sh.
#
#   buses.sh LAUNCHER orca.sh DORERUDA
# What Orca said, in order, is printed at the end.
game=$1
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
# Orca refuses to start while any other process of this user is named "orca", on any display: in a
# process namespace of its own it sees only itself, so that runs beside it (and a player's own Orca)
# neither stop it nor are replaced by it.
start_helper setsid unshare --pid --fork --kill-child --mount-proc --mount \
    orca --user-prefs "$work/orca" --debug-file "$speech" >"$work/orca.log" 2>&1
# Orca may linger while it shuts down: its namespace is ended at once.
orca_group=${helpers[-1]}
trap 'kill -KILL -- "-$orca_group" 2>/dev/null; [[ -n ${QUIB_ORCA_KEEP:-} ]] && cp "$speech" "$QUIB_ORCA_KEEP"; cleanup' EXIT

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
hear "Screen reader on."

start_game
open_intro
hear "$title frame." "The story of the quest." "BEGIN > push button."
hand_over key
hear "$title frame." "The farmyard, where the quest begins." "Quit push button."

# The keyboard path: the two buttons, then the things that take a press, in reading order.
path=(Quit About)
set_things() {
    local items item
    IFS=, read -r -a items <<<"$1"
    path=(Quit About)
    for item in "${items[@]}"; do
        trim item
        [[ $(thing_menu "$item") != - ]] && path+=("$item")
    done
    return 0
}
set_things "$(IFS='|' read -r -a f <<<"${steps[0]}" && echo "${f[1]}")"
focus=Quit

key() { xdotool key "$1"; }

# focus_said_since N: the next "<name> push button." Orca said after the first N utterances, as
# "number name".
focus_said_since() {
    said | awk -v from="$1" 'NR > from && / push button\.$/ { sub(/ push button\.$/, ""); print NR, $0; found = 1; exit }
        END { exit !found }'
}

# Tab until the focus is on the thing. Each Tab is heard as the next stop of the path. Under load a
# key may reach the game late, with the next one close behind, and Orca then says only the later
# stop: any stop on the path is taken, and the Tabs go on round the path until the thing.
tab_to() {
    local n stop i
    for ((tries_left = 2 * ${#path[@]}; tries_left > 0; tries_left--)); do
        [[ $focus == "$1" ]] && return
        key Tab
        read -r n stop < <(retry focus_said_since "$heard") || fail "Orca said no stop of the path after a Tab"
        heard=$n
        for i in "${path[@]}"; do [[ $i == "$stop" ]] && break; done
        [[ $i == "$stop" ]] || fail "Tab reached '$stop', which is not on the path (${path[*]})"
        focus=$stop
    done
    fail "Tab never reached '$1' (the path: ${path[*]})"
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
    hear "$focus push button."
    chosen=""
}

# The scene's things from here on. After "Use water" the campfire is gone and the washed-out
# campfire has come in where it stood: the focus goes there at once.
use_water=0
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

# Before the walkthrough: Escape closes a popup and the focus is back on its thing.
tab_to Sun
key Return
hear "Look at."
key Escape
hear "Sun push button."

driver=orca
walk
wait_exit 0

echo "What Orca said:"
said | sed 's/^/  /'
echo "PASS: played to the win by keys alone, hearing every step from Orca"
