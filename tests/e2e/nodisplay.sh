#!/usr/bin/env bash
# With no display to reach, the game says so in one line on standard error and ends with status 1:
# no abort, no core dump. When the display is there but the toolkit cannot start for another reason
# (out of memory, out of file descriptors, its platform plug-in missing), or the screen is one it
# cannot draw on (8 bits a pixel), the line says that instead, in the toolkit's own words.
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
# Just below what the game needs to load its platform plug-in and start its threads (the dynamic
# loader alone maps about 70 MiB).
[[ ${QUIB_E2E_NO_LIMITS:-} == 1 ]] ||
    expect_line "an address-space limit of 86 MiB" \
        "^$executable: cannot start: .*(Thread creation error|Could not load the Qt platform plugin)" \
        ulimit -v 88064 DISPLAY="$DISPLAY"
[[ ${QUIB_E2E_NO_LIMITS:-} == 1 ]] ||
    expect_line "four file descriptors" \
        "^$executable: cannot start: .*Too many open files.*no Qt platform plugin could be initialized" \
        ulimit -n 4 DISPLAY="$DISPLAY"
expect_line "a platform plug-in that is not installed" \
    "^$executable: cannot start: Could not find the Qt platform plugin \"nowhere\".*no Qt platform plugin could be initialized" \
    DISPLAY="$DISPLAY" QT_QPA_PLATFORM=nowhere
rm "$work/display"
start_xvfb 640x480x8
expect_line "an 8-bit screen" "^$executable: cannot draw on this display: its screen has 8 bits a pixel" \
    DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb
finish
