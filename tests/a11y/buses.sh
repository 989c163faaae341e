#!/usr/bin/env bash
# Runs a command as under a desktop with a screen reader: its own X server, its own session bus and
# AT-SPI accessibility bus, and Qt's accessibility bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1,
# QT_QPA_PLATFORM=xcb). Everything it started is stopped when the command ends; its status is the
# command's.
#
#   buses.sh AT_SPI_BUS_LAUNCHER COMMAND [ARGUMENTS...]
launcher=$1
shift
what="accessibility buses for $(basename "$1")"
source "$(dirname "$0")/../e2e/desktop-lib.sh"

unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_xvfb 1280x1024x24
start_helper dbus-daemon --session --nofork --print-address=3 3>"$work/address" 2>"$work/session-bus.log"
wait_until "the start of the session bus" test -s "$work/address"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/address")

# The accessibility bus, started now rather than on the first request, so both sides find it at
# once. The launcher leads its own process group: its bus daemon and the registry go with it.
start_helper setsid "$launcher" --launch-immediately >"$work/a11y-bus.log" 2>&1

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
