#!/usr/bin/env bash
# Plays the real game through the accessibility bus alone, as a screen reader's user does: the game
# with Qt's bridge on, and an AT-SPI client (play.py) that plays the walkthrough, finding, reading
# and pressing everything through the accessibility interface. No pointer or key event is sent.
# Run it inside buses.sh. Passes when the client has played to the win and the game exits with 0.
#
#   buses.sh LAUNCHER play.sh DORERUDA PYTHON
# QUIB_A11Y_SLOW multiplies every wait of the client, for slower runs.
game=$1 python=$2
what="the accessibility-bus play"
source "$(dirname "$0")/../e2e/desktop-lib.sh"

# The client listens first and the game starts after it, as after a screen reader (play.py says why).
"$python" "$(dirname "$0")/play.py" "$work/game.pid" >"$work/client.log" 2>&1 &
client=$!
listening() { grep -q '^listening$' "$work/client.log"; }
wait_until "the client's listening" listening
start_game
echo "$game_pid" >"$work/game.pid"
wait "$client" || fail "the accessibility client failed"
cat "$work/client.log"
wait_exit 0
echo "PASS: played to the win through the accessibility bus alone"
