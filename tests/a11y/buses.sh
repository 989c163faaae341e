#!/usr/bin/env bash
# Runs a command as under a desktop with a screen reader: its own X server, its own session bus and
# AT-SPI accessibility bus, and Qt's accessibility bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1,
# QT_QPA_PLATFORM=xcb). Everything it started is stopped when the command ends; its status is the
# command's.
#
#   buses.sh AT_SPI_BUS_LAUNCHER COMMAND [ARGUMENTS...]
set -euo pipefail

launcher=$1
shift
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

# Waits for a process's first line of output, which it writes once it is ready.
wait_line() {
    for _ in $(seq 200); do
        [[ -s $1 ]] && return 0
        sleep 0.05
    done
    echo "FAIL: $2 did not start" >&2
    cat "$work"/*.log >&2
    exit 1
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

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
