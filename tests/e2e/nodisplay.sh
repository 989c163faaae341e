#!/usr/bin/env bash
# With no display to reach, the game says so in one line on standard error and ends with status 1:
# no abort, no core dump.
#
#   nodisplay.sh DORERUDA
game=$1
what="no display"
source "$(dirname "$0")/desktop-lib.sh"

# expect_no_display CASE [VARIABLE=VALUE...] [-- ARGUMENT...]: runs the game in exactly this
# environment, with these arguments.
expect_no_display() {
    local case=$1 status=0 environment=()
    shift
    while [[ $# -gt 0 && $1 != -- ]]; do environment+=("$1"); shift; done
    [[ $# -gt 0 ]] && shift
    timeout -k 5 30 env -i HOME="$work" XDG_RUNTIME_DIR="$work" "${environment[@]}" "$game" "$@" >"$work/out" 2>"$work/err" </dev/null ||
        status=$?
    if [[ $status -ne 1 ]]; then
        what=$case complain "status $status, expected 1"
    elif [[ -s $work/out ]]; then
        what=$case complain "printed on standard output: $(cat "$work/out")"
    elif [[ $(wc -l <"$work/err") -ne 1 ]] || ! grep -q "^$executable: cannot open the display" "$work/err"; then
        what=$case complain "standard error was not the one line '$executable: cannot open the display ...': $(cat "$work/err")"
    else
        echo "PASS ($case): $(cat "$work/err")"
    fi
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
finish
