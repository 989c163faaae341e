#!/usr/bin/env bash
# Plays the real game through the accessibility bus alone, as a screen reader's user does: the game
# with Qt's bridge on, and an AT-SPI client (play.py) that plays the walkthrough, finding, reading
# and pressing everything through the accessibility interface. No pointer or key event is sent.
# Run it inside buses.sh. Passes when the client has played to the win and the game exits with 0.
#
#   buses.sh LAUNCHER play.sh DORERUDA PYTHON [late]
# With "late" the game starts while the bus's flags are off, with no screen reader, and Qt's bridge is
# not forced on: the client turns the flags on once the scene is shown, as a screen reader started
# after the game does (play.py).
# QUIB_A11Y_SLOW multiplies every wait of the client, for slower runs.
game=$1 python=$2 late=${3:-}
if [[ -n $late ]]; then
    unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
    a11y_bus_up() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
    }
    wait_until "the start of the accessibility bus" a11y_bus_up
    for flag in IsEnabled ScreenReaderEnabled; do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
            string:org.a11y.Status string:$flag variant:boolean:false >/dev/null
    done
fi
what="the accessibility-bus play"
source "$(dirname "$0")/../e2e/desktop-lib.sh"

# The client listens first and the game starts after it, as after a screen reader (play.py says why).
"$python" "$(dirname "$0")/play.py" "$work/game.pid" $late >"$work/client.log" 2>&1 &
client=$!
listening() { grep -q '^listening$' "$work/client.log"; }
wait_until "the client's listening" listening
start_game
echo "$game_pid" >"$work/game.pid"
wait "$client" || fail "the accessibility client failed"
cat "$work/client.log"
wait_exit 0
echo "PASS: played to the win through the accessibility bus alone"
