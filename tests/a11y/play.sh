#!/usr/bin/env bash
# Plays the real game through the accessibility bus alone, as a screen reader's user does: the game
# with Qt's bridge on, and an AT-SPI client (play.py) that finds, reads and presses everything through
# the accessibility interface. No pointer or key event is sent. Run it inside buses.sh. Passes when
# the client has played to the win and the game exits with 0.
#
#   buses.sh LAUNCHER play.sh DORERUDA PYTHON
# QUIB_A11Y_SLOW multiplies every wait of the client, for slower runs.
set -euo pipefail

game=$1 python=$2
here=$(dirname "$0")
work=$(mktemp -d)
game_pid=""

cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [[ -s $log ]] && { echo "--- $(basename "$log")" >&2; cat "$log" >&2; }
    done
    exit 1
}

"$game" >"$work/game.log" 2>&1 &
game_pid=$!

client=0
"$python" "$here/play.py" "$game_pid" >"$work/client.log" 2>&1 || client=$?
[[ $client -eq 0 ]] || fail "the accessibility client failed"
cat "$work/client.log"

status=0
for _ in $(seq 200); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$game_pid" 2>/dev/null && fail "the game is still running after the win"
wait "$game_pid" || status=$?
game_pid=""
[[ $status -eq 0 ]] || fail "the game exited with status $status"
echo "PASS: played to the win through the accessibility bus alone"
