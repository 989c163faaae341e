#!/usr/bin/env bash
# Measures the game's speed and memory side by side with a bare Qt Widgets program that walks the same
# screens (bench/bare), on a private X server with real X input events, and prints the medians, the
# ratio game / reference of each figure and its target. Both run in one go, in turns (game, reference,
# game, reference, ...), since on a shared machine absolute times drift. Not part of the tests.
#
#   bench/run.sh                    7 full runs of each program (30 s idle in each, then to the end) and
#                                   14 quick ones (the three timings only): about 10 minutes
#   RUNS=3 IDLE=10 QUICK=2 bench/run.sh   a quicker, rougher look
#   QUICK=N                         quick runs of each program after each full run (2)
#   NICE=N                          niceness of the X server, the driver and the program (-10 as root, else
#                                   0): on a shared machine it keeps others' builds from delaying them
#   FLICKER_RUNS=N FLICKER_IDLE=S   runs (3) and idle seconds (10) of the reference with --flicker, a bare
#                                   window repainting the fire's rectangle every 2500 ms: the floor for
#                                   the game's idle cost per fire turn
#   CALLGRIND_RUNS=N                runs under callgrind of each program and step (3)
#   CALLGRIND=0                     leaves out the count of instructions to the end of the start-up and
#                                   of the hand-over under callgrind (a deterministic figure of the work)
#   A11Y=1                          every run with a session bus and the accessibility bus up and a
#                                   screen reader announced (org.a11y.Status ScreenReaderEnabled), as on a
#                                   desktop with a screen reader on: the cost of the accessibility bridge
#   PROFILE=0                       leaves out the profile (results/profile/): the instructions of each
#                                   loaded library to the end of each step (from the callgrind counts),
#                                   the resident memory of each mapping at the memory point of the first
#                                   full run (/proc/PID/smaps), the libraries loaded (LD_DEBUG=files) and
#                                   the files opened or looked for (strace) in one more run of each
#   BENCH_BUILD=DIR                 where the builds, logs and results go (/tmp/build-bench)
#   JOBS=N                          build jobs (8)
#   QT_XCB_NO_MITSHM=1              passed on to every program: Qt's windows (and bench/xlib's) sent
#                                   to the X server through the socket instead of shared memory
#
# Beside the bare Qt window, bench/xlib (xlibref) walks the same screens in plain Xlib with MIT-SHM,
# showing the game's own pixels as the driver captured them in the warm-up run: the floor, against
# which the table's notes set both programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-/tmp/build-bench}
runs=${RUNS:-7}
idle=${IDLE:-30}
quick=${QUICK:-2}
flicker_runs=${FLICKER_RUNS:-3}
flicker_idle=${FLICKER_IDLE:-10}
callgrind=${CALLGRIND:-1}
a11y=${A11Y:-0}
profile=${PROFILE:-1}
nice=${NICE:-$([[ $(id -u) -eq 0 ]] && echo -10 || echo 0)}
jobs=${JOBS:-8}

"$root/scripts/deps.sh" bench

# The game as it stands in the work tree, changes not yet committed included.
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
if [[ -n $(git -C "$root" status --porcelain -- . ':!bench' 2>/dev/null) ]]; then
    commit="$commit with changes not committed"
fi
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# Both in Release with the same compiler and flags; the game from the top directory, as it ships.
echo "Building the game and the reference (Release) in $build" >&2
cmake -S "$root" --preset bench -B "$build/game" >/dev/null
cmake --build "$build/game" --target doreruda -j"$jobs" >"$build/game-build.log" 2>&1 ||
    { cat "$build/game-build.log" >&2; exit 1; }
cmake -S "$root/bench" -B "$build/bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/bench" -j"$jobs" >"$build/bench-build.log" 2>&1 ||
    { cat "$build/bench-build.log" >&2; exit 1; }
game=$build/game/doreruda
bare=$build/bench/bare
drive=$build/bench/benchdrive
xlib=$build/bench/xlibref

# The code generation flags of one source file, from a build's compile database.
flags() {
    grep -o "\"command\": \"[^\"]*/$2\"" "$1/compile_commands.json" | head -n1 |
        tr ' ' '\n' | grep -E '^-(O|std=|g|f|m|W|DNDEBUG)' | tr '\n' ' '
}
game_flags=$(flags "$build/game" main.cpp)
bare_flags=$(flags "$build/bench" bare/main.cpp)

out=$build/results
rm -rf "$out"
mkdir -p "$out/logs" "$out/runtime"
chmod 700 "$out/runtime"
xvfb_pid=""
bus_pids=()
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    stop_buses
}
stop_buses() {
    local pid
    for pid in "${bus_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    bus_pids=()
}

# With A11Y=1: a session bus of the run's own, AT-SPI's bus launcher on it, and a screen reader
# announced, as a desktop with a screen reader sets it up before any program starts. Sets bus_address.
bus_address=""
start_buses() {
    local display=$1 address="unix:path=$out/runtime/bus" tag=$2
    rm -f "$out/runtime/bus"
    env -i PATH=/usr/bin:/bin HOME="$out/runtime" XDG_RUNTIME_DIR="$out/runtime" \
        dbus-daemon --session --nofork --nopidfile --address="$address" >/dev/null 2>"$out/logs/bus-$tag.log" &
    bus_pids+=($!)
    for _ in $(seq 200); do [[ -S $out/runtime/bus ]] && break; sleep 0.02; done
    env -i PATH=/usr/bin:/bin HOME="$out/runtime" XDG_RUNTIME_DIR="$out/runtime" DISPLAY="$display" \
        DBUS_SESSION_BUS_ADDRESS="$address" /usr/libexec/at-spi-bus-launcher --launch-immediately \
        >/dev/null 2>>"$out/logs/bus-$tag.log" &
    bus_pids+=($!)
    local ready=""
    for _ in $(seq 200); do
        if DBUS_SESSION_BUS_ADDRESS="$address" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
            grep -q 'boolean true'; then
            ready=1
            break
        fi
        sleep 0.02
    done
    [[ -n $ready ]] || { echo "The accessibility bus did not start; see $out/logs/bus-$tag.log" >&2; exit 1; }
    DBUS_SESSION_BUS_ADDRESS="$address" dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled \
        variant:boolean:true >/dev/null
    bus_address=$address
}
trap cleanup EXIT

# One run: a fresh X server (24-bit, no window manager), the driver and the program, then the server goes.
# Set by the profile for one run: more variables for the program's environment.
run_env=()
[[ -n ${QT_XCB_NO_MITSHM:-} ]] && run_env=(QT_XCB_NO_MITSHM="$QT_XCB_NO_MITSHM")
mitshm_env=("${run_env[@]}")
# Set for one run: more options for the driver.
drive_args=()
run_attempt() {
    local name=$1 mode=$2 program=$3 play=$4 idle_s=$5 tag=$6 display
    shift 6
    # PLAY is win, close, or stop-after-STEP.
    local steps=(--play "$play" --idle "$idle_s")
    [[ $play == stop-after-* ]] && steps=(--stop-after "${play#stop-after-}")
    rm -f "$out/display"
    nice -n "$nice" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" 2>"$out/logs/xvfb-$tag.log" &
    xvfb_pid=$!
    for _ in $(seq 200); do [[ -s $out/display ]] && break; sleep 0.02; done
    [[ -s $out/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
    display=:$(head -n1 "$out/display")
    # The same small environment for both programs. No session bus: its address names no socket, so
    # that libdbus does not fork to launch one in the middle of the start-up. With A11Y=1, a bus with
    # AT-SPI on it.
    local bus="unix:path=$out/runtime/no-bus" extra=()
    if [[ $a11y == 1 ]]; then
        start_buses "$display" "$tag"
        bus=$bus_address
    fi
    [[ $profile == 1 && $mode == full && ! -e $out/logs/smaps-$name ]] && extra=(--smaps "$out/logs/smaps-$name")
    local result
    result=$(env -i "${run_env[@]}" PATH=/usr/bin:/bin HOME="$out/runtime" XDG_RUNTIME_DIR="$out/runtime" LANG=C.UTF-8 \
        DISPLAY="$display" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS="$bus" \
        nice -n "$nice" "$drive" "${steps[@]}" "${extra[@]}" "${drive_args[@]}" --log "$out/logs/$tag.log" -- "$program" "$@")
    local status=$?
    stop_buses
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    [[ $status -eq 0 ]] || return 1
    echo "prog=$name mode=$mode $result"
}

# A run whose X server went away under it (on a shared machine another user's clean-up may take it)
# is run again, up to twice; each repeat is counted in the table's notes.
run_one() {
    local attempt tag=$6
    for attempt in 1 2 3; do
        run_attempt "$@" && return 0
        echo "The run $tag failed (attempt $attempt); see $out/logs/$tag.log" >&2
        cp "$out/logs/$tag.log" "$out/logs/$tag-failed-$attempt.log" 2>/dev/null || true
        echo "$tag" >>"$out/repeated.txt"
    done
    exit 1
}

started=$(date +%s)
echo "Warming up (one unmeasured run of each)" >&2
# The game's warm-up run also leaves its three screens' pixels for bench/xlib.
mkdir -p "$out/pictures"
drive_args=(--capture "$out/pictures")
run_one game warm "$game" close 0 warm-game >/dev/null
drive_args=()
run_one bare warm "$bare" close 0 warm-bare >/dev/null
run_one xlib warm "$xlib" close 0 warm-xlib "$out/pictures" >/dev/null
for i in $(seq "$runs"); do
    echo "Run $i of $runs: game, then reference; then $quick quick runs of each" >&2
    run_one game full "$game" win "$idle" "game-$i" >>"$out/runs.txt"
    run_one bare full "$bare" close "$idle" "bare-$i" >>"$out/runs.txt"
    run_one xlib full "$xlib" close "$idle" "xlib-$i" "$out/pictures" >>"$out/runs.txt"
    if [[ $i -le $flicker_runs ]]; then
        run_one flicker full "$bare" close "$flicker_idle" "flicker-$i" --flicker >>"$out/runs.txt"
    fi
    # Quick runs: the same start, hand-over and popup, no idle; the game ends by closing its scene window.
    for j in $(seq "$quick"); do
        run_one game quick "$game" close 0 "game-$i-$j" >>"$out/runs.txt"
        run_one bare quick "$bare" close 0 "bare-$i-$j" >>"$out/runs.txt"
        run_one xlib quick "$xlib" close 0 "xlib-$i-$j" "$out/pictures" >>"$out/runs.txt"
    done
done

# The user-space instructions to the end of the start-up and of the hand-over, under callgrind: no
# time, but the same count on a busy machine as on an idle one, for seeing the effect of a change.
# The hand-over's count varies by some tenths of a million from run to run in both Qt programs (how
# the X events of the pointer's moves and the click are batched), so there are CALLGRIND_RUNS of each
# (3), and the report takes the medians.
if [[ $callgrind == 1 ]] && valgrind=$(command -v valgrind); then
    echo "Counting instructions under callgrind" >&2
    for name in $(for _ in $(seq "${CALLGRIND_RUNS:-3}"); do echo game bare xlib; done); do
        program=$game args=()
        [[ $name == bare ]] && program=$bare
        [[ $name == xlib ]] && program=$xlib args=("$out/pictures")
        line="prog=$name mode=callgrind"
        for step in startup handover; do
            file=$out/callgrind-$name-$step.out
            run_one "$name" callgrind "$valgrind" "stop-after-$step" 0 "callgrind-$name-$step" \
                --tool=callgrind --callgrind-out-file="$file" "$program" "${args[@]}" >/dev/null
            line="$line ${step}_instructions=$(awk '/^totals:/ { print $2 }' "$file")"
        done
        echo "$line" >>"$out/runs.txt"
    done
fi

# The profile: where the instructions, the memory and the start's file look-ups go, program by program.
if [[ $profile == 1 ]]; then
    echo "Profiling (libraries loaded, files opened)" >&2
    mkdir -p "$out/profile"
    for name in game bare; do
        program=$game
        [[ $name == bare ]] && program=$bare
        for step in startup handover; do
            file=$out/callgrind-$name-$step.out
            [[ -s $file ]] && awk -f "$root/bench/profile/objects.awk" "$file" >"$out/profile/instructions-$name-$step.txt"
        done
        [[ -s $out/logs/smaps-$name ]] && awk -f "$root/bench/profile/smaps.awk" "$out/logs/smaps-$name" >"$out/profile/memory-$name.txt"
        # The objects the dynamic loader loaded, in order, to the end of a whole run.
        run_env=("${mitshm_env[@]}" LD_DEBUG=files LD_DEBUG_OUTPUT="$out/profile/ld-$name")
        run_one "$name" profile "$program" close 0 "profile-ld-$name" >/dev/null
        run_env=("${mitshm_env[@]}")
        # One file per process: the driver's and the program's; the program's names it.
        grep -l -F "needed by $program " "$out/profile/ld-$name".* 2>/dev/null | head -n1 | xargs -r cat | sed -n 's/.*file=\([^ ]*\).*\[0\];  needed by.*/\1/p; s/.*file=\([^ ]*\).*\[0\];  dynamically loaded by.*/\1 (dlopen)/p' |
            awk '!seen[$0]++' >"$out/profile/loaded-$name.txt"
        rm -f "$out/profile/ld-$name".*
        # The files opened and looked for in a quick run: start, hand-over, popup, close.
        if strace=$(command -v strace); then
            trace=$out/profile/files-$name.txt
            run_one "$name" profile "$strace" close 0 "profile-strace-$name" -f -e trace=%file -o "$trace" \
                "$program" >/dev/null
            {
                echo "$(grep -c 'open' "$trace") opened or looked for, $(grep -c 'open.*ENOENT' "$trace") of them not found"
                grep -o 'open[a-z]*([^"]*"[^"]*"' "$trace" | sed 's/.*"\(.*\)"/\1/' | sort | uniq -c | sort -rn
            } >"$out/profile/opened-$name.txt"
            rm -f "$trace"
        fi
    done
fi
elapsed=$(($(date +%s) - started))

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
qt=$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)
{
    echo "Machine: $(nproc) processors, $cpu; Linux $(uname -r); Qt $qt; load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after."
    echo "Game: commit $commit."
    echo "Command: ${QT_XCB_NO_MITSHM:+QT_XCB_NO_MITSHM=$QT_XCB_NO_MITSHM }RUNS=$runs IDLE=$idle QUICK=$quick FLICKER_RUNS=$flicker_runs FLICKER_IDLE=$flicker_idle CALLGRIND=$callgrind A11Y=$a11y NICE=$nice bench/run.sh ($((elapsed / 60)) min $((elapsed % 60)) s of runs)."
    echo "Flags, game: $game_flags; reference: $bare_flags."
    echo
    awk -v idle="$idle" -f "$root/bench/report.awk" "$out/runs.txt"
    if [[ -s $out/repeated.txt ]]; then
        echo "Runs repeated after a failure: $(wc -l <"$out/repeated.txt") ($(sort -u "$out/repeated.txt" | tr '\n' ' ')); see logs/*-failed-*.log."
    fi
} | tee "$out/table.md"
echo >&2
echo "Raw runs: $out/runs.txt; table: $out/table.md; program output: $out/logs/" >&2
