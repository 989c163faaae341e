#!/usr/bin/env bash
# Plays the real game through the accessibility bus alone, as a screen reader's user does: its own X
# server, its own session bus and AT-SPI bus, the game with Qt's bridge on, and an AT-SPI client
# (play.py) that finds, reads and presses everything through the accessibility interface. No pointer
# or key event is sent. Passes when the client has played to the win and the game exits with 0.
#
#   play.sh DORERUDA PYTHON AT_SPI_BUS_LAUNCHER
# QUIB_A11Y_SLOW multiplies every wait of the client, for slower runs.
set -euo pipefail

game=$1 python=$2 launcher=$3
here=$(dirname "$0")
work=$(mktemp -d)
pids=()

cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        # The bus launcher leads its own group: its bus daemon and the registry go with it.
        kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    done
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

# Files a process writes once it is ready: wait for one to have a line.
wait_line() {
    for _ in $(seq 200); do
        [[ -s $1 ]] && return 0
        sleep 0.05
    done
    fail "$2 did not start"
}

unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_line "$work/display" Xvfb
export DISPLAY=":$(head -n1 "$work/display")"

dbus-daemon --session --nofork --print-address=3 3>"$work/address" 2>"$work/session-bus.log" &
pids+=($!)
wait_line "$work/address" "the session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/address")

# The accessibility bus, started now rather than on the first request, so both sides find it at once.
setsid "$launcher" --launch-immediately >"$work/a11y-bus.log" 2>&1 &
pids+=($!)

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$game" >"$work/game.log" 2>&1 &
game_pid=$!
pids+=("$game_pid")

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
[[ $status -eq 0 ]] || fail "the game exited with status $status"
echo "PASS: played to the win through the accessibility bus alone"
