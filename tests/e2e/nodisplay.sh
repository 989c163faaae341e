#!/usr/bin/env bash
# With no display to reach, the game says so in one line on standard error and ends with status 1:
# no abort, no core dump. When the display is there but the toolkit cannot start for another reason
# (its platform plug-in missing), or the screen is one it cannot draw on (8 bits a pixel), the line
# says that instead, in the toolkit's own words; below the address space and descriptors it needs,
# under a scale that is no number or leaves no room for its windows, under a platform that would
# listen on the network, or on a display that never answers, in the game's.
#
#   nodisplay.sh DORERUDA
# QUIB_E2E_NO_LIMITS=1 leaves out the rows under an address-space or file-descriptor limit (for the
# sanitizers' build: they need memory and descriptors of their own).
game=$1
what="no display"
source "$(dirname "$0")/desktop-lib.sh"

# expect_line CASE LINE [ulimit OPTION VALUE] [VARIABLE=VALUE...] [-- ARGUMENT...]: runs the game in
# exactly this environment (under this ulimit), with these arguments, and expects status 1 and one
# line on standard error that matches the extended regular expression LINE.
expect_line() {
    local case=$1 line=$2 status=0 limit=() environment=()
    shift 2
    [[ ${1:-} == ulimit ]] && limit=("$2" "$3") && shift 3
    while [[ $# -gt 0 && $1 != -- ]]; do environment+=("$1"); shift; done
    [[ $# -gt 0 ]] && shift
    local command=(env -i HOME="$work" XDG_RUNTIME_DIR="$work" "${environment[@]}" "$game" "$@")
    # Under a limit, the game gets no file descriptor beyond the standard three from its test.
    [[ ${#limit[@]} -gt 0 ]] && command=(bash -c 'for fd in $(ls /proc/$$/fd); do ((fd > 2)) && eval "exec $fd>&-"; done
        ulimit "$1" "$2" && shift 2 && exec "$@"' limit "${limit[@]}" "${command[@]}")
    timeout -k 5 30 "${command[@]}" >"$work/out" 2>"$work/err" </dev/null || status=$?
    if [[ $status -ne 1 ]]; then
        what=$case complain "status $status, expected 1: $(cat "$work/err")"
    elif [[ -s $work/out ]]; then
        what=$case complain "printed on standard output: $(cat "$work/out")"
    elif [[ $(wc -l <"$work/err") -ne 1 ]] || ! grep -q -E "$line" "$work/err"; then
        what=$case complain "standard error was not the one line '$line': $(cat "$work/err")"
    else
        echo "PASS ($case): $(cat "$work/err")"
    fi
}

expect_no_display() {
    local case=$1
    shift
    expect_line "$case" "^$executable: cannot open the display" "$@"
}

# A display number no server listens on.
absent=":$((90000 + $$ % 9000))"
expect_no_display "neither DISPLAY nor WAYLAND_DISPLAY"
expect_no_display "DISPLAY names no server" DISPLAY="$absent"
expect_no_display "WAYLAND_DISPLAY names no compositor" WAYLAND_DISPLAY=absent-wayland-0
expect_no_display "both name nothing" DISPLAY="$absent" WAYLAND_DISPLAY=absent-wayland-0
expect_no_display "a Wayland session without its compositor" XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=absent-wayland-0
expect_no_display "QT_QPA_PLATFORM=xcb" QT_QPA_PLATFORM=xcb DISPLAY="$absent"
expect_no_display "QT_QPA_PLATFORM=wayland" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=absent-wayland-0
# Arguments that would give the toolkit a display or a platform change nothing either.
expect_no_display "with Qt's -platform offscreen" -- -platform offscreen
expect_no_display "with Qt's -display" DISPLAY="$absent" -- -display :0

# The display is there; the toolkit cannot start, or cannot draw on it.
start_xvfb 640x480x24
# Below what the game needs to start, under an address-space or descriptor limit, it says so before
# the toolkit starts, at every point: these are where the toolkit once hung or crashed instead (in
# its X event thread, in fontconfig, joining the session bus, waiting for the first window's
# buffers), their neighbours, and the edges of each band. (Below about 76 MiB the dynamic loader
# itself fails, before the game runs: status 127.)
if [[ ${QUIB_E2E_NO_LIMITS:-} != 1 ]]; then
    for mib in 80 86 95 96 97 98 100 104 105 106 107 108 109 110 111 115; do
        expect_line "an address-space limit of $mib MiB" \
            "^$executable: cannot start: its address space is limited to $mib MiB \\(ulimit -v\\), and it needs at least [0-9]+ MiB$" \
            ulimit -v $((mib * 1024)) DISPLAY="$DISPLAY"
    done
    for files in 4 5 6 7 8 9 12 16 19; do
        expect_line "a limit of $files file descriptors" \
            "^$executable: cannot start: it may open only $files files at once \\(ulimit -n\\), and it needs at least [0-9]+$" \
            ulimit -n $files DISPLAY="$DISPLAY"
    done
fi
# Scales the toolkit would take silently: no window at all, one far larger than the screen, or off it.
for setting in QT_SCALE_FACTOR=0 QT_SCALE_FACTOR=-1 QT_SCALE_FACTOR=abc QT_SCALE_FACTOR=nan QT_SCALE_FACTOR=inf \
    QT_SCALE_FACTOR=1e999 QT_SCREEN_SCALE_FACTORS=0 "QT_SCREEN_SCALE_FACTORS=1;screen=-2" \
    QT_SCREEN_SCALE_FACTORS=big QT_FONT_DPI=0 QT_FONT_DPI=-96 QT_FONT_DPI=abc; do
    expect_line "$setting" "^$executable: cannot start: ${setting%%=*} \"${setting#*=}\" is not " \
        DISPLAY="$DISPLAY" "$setting"
done
# Scales the toolkit takes that put the game's windows off the 640x480 screen.
for setting in QT_SCALE_FACTOR=100 QT_SCALE_FACTOR=1.5 QT_SCREEN_SCALE_FACTORS=4 QT_FONT_DPI=1000 QT_FONT_DPI=192; do
    expect_line "$setting on a 640x480 screen" \
        "^$executable: cannot show its windows at this scale: with ${setting%%=*} \"${setting#*=}\" the screen has room for [0-9]+x[0-9]+ pixels" \
        DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb "$setting"
done
# A platform that would listen on the network.
for platform in vnc VNC:size=640x480 "wayland;vnc:port=5901"; do
    expect_line "QT_QPA_PLATFORM=$platform" \
        "^$executable: cannot start: QT_QPA_PLATFORM \"$platform\" names Qt's VNC platform" \
        DISPLAY="$DISPLAY" QT_QPA_PLATFORM="$platform"
done
# A display that takes the connection and never answers (a listener that never accepts).
silent=$((80000 + $$ % 9000))
start_helper python3 -c 'import signal, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
s.listen(8)
print("listening", flush=True)
signal.pause()' "$silent" >"$work/silent.log" 2>&1
wait_until "the silent display's listening" grep -q listening "$work/silent.log"
expect_line "a display that takes the connection and never answers" \
    "^$executable: cannot open the display: DISPLAY \":$silent\" took the connection but did not answer within [0-9]+ seconds$" \
    DISPLAY=":$silent"
expect_line "a platform plug-in that is not installed" \
    "^$executable: cannot start: Could not find the Qt platform plugin \"nowhere\".*no Qt platform plugin could be initialized" \
    DISPLAY="$DISPLAY" QT_QPA_PLATFORM=nowhere
rm "$work/display"
start_xvfb 640x480x8
expect_line "an 8-bit screen" "^$executable: cannot draw on this display: its screen has 8 bits a pixel" \
    DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb
finish
