#!/usr/bin/env bash
# What the game leaves behind, with and without a session bus.
# - No session bus: a whole game, played with real pointer and key events, launches no bus (libdbus
#   would start dbus-launch and a dbus-daemon for the display, which outlive the game, and write a
#   file under ~/.dbus/), leaves no process behind, and writes nothing: its fresh HOME and XDG_*
#   folders are empty afterwards. A dbus-launch of our own, first on the PATH, tells of any launch
#   where Debian's is not installed; where it is, its file under ~/.dbus/ tells.
# - A session bus, and a screen reader that comes after the game (the accessibility bus started
#   and a screen reader announced once the intro is shown): the game joins the accessibility bus,
#   as it always did, and then plays to the win.
#
#   sessionbus.sh DORERUDA AT_SPI_BUS_LAUNCHER PYTHON
game=$1 launcher=$2 python=$3
what="no session bus"
source "$(dirname "$0")/../e2e/desktop-lib.sh"

folders=(home config cache data state runtime)
for folder in "${folders[@]}"; do mkdir -m 700 "$work/$folder"; done
mkdir "$work/bin"
cat >"$work/bin/dbus-launch" <<EOF
#!/bin/sh
echo "dbus-launch \$*" >>"$work/launched.log"
exit 1
EOF
chmod +x "$work/bin/dbus-launch"

start_xvfb
wrapper=(env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON
    PATH="$work/bin:$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
    XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime")
start_game
open_intro
hand_over click
focus_scene press
walk
end_of_game
[[ -e $work/launched.log ]] && complain "the game launched a session bus: $(cat "$work/launched.log")"
for folder in "${folders[@]}"; do
    written=$(find "$work/$folder" -mindepth 1 | head -n 5)
    [[ -z $written ]] || complain "the game wrote into its $folder folder: $written"
done
for environment in /proc/[0-9]*/environ; do
    if { tr '\0' '\n' <"$environment"; } 2>/dev/null | grep -qx "HOME=$work/home"; then
        pid=${environment#/proc/}
        pid=${pid%/environ}
        complain "a process of the game's is left: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
        kill "$pid" 2>/dev/null || true
    fi
done
[[ $failures -eq 0 ]] && echo "PASS ($what): a whole game launched no bus, left no process and wrote nothing"

what="a screen reader after the game"
start_helper dbus-daemon --session --nofork --print-address=3 3>"$work/address" 2>"$work/session-bus.log"
wait_until "the start of the session bus" test -s "$work/address"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/address")
wrapper=(env -u AT_SPI_BUS_ADDRESS -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON XDG_RUNTIME_DIR="$work/runtime")
start_game
open_intro
# The bus launcher leads its own group, so that its bus and registry go with it.
XDG_RUNTIME_DIR="$work/runtime" start_helper setsid "$launcher" --launch-immediately >"$work/a11y-bus.log" 2>&1
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
wait_until "the start of the accessibility bus" a11y_bus_up
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null
game_on_a11y_bus() {
    "$python" - "$app_title" <<'EOF' 2>>"$work/client.log"
import sys
import pyatspi
desktop = pyatspi.Registry.getDesktop(0)
sys.exit(0 if any(desktop.getChildAtIndex(i) is not None and desktop.getChildAtIndex(i).name == sys.argv[1]
                  for i in range(desktop.childCount)) else 1)
EOF
}
wait_until "the game's joining the accessibility bus" game_on_a11y_bus
echo "PASS ($what): the game joined the accessibility bus that started after it"
hand_over click
focus_scene press
walk
end_of_game
finish
