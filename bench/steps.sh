#!/usr/bin/env bash
# Where each step's time goes, the game beside the bare Qt window: the CPU time of every process taking
# part (the program by thread, the X server, the driver), user and kernel, by object, sampled with
# perf while the programs walk their screens in turns; and the X traffic of each step, from one run of
# each under strace. Each step is cut at the moment its window is mapped: before it, the program
# answers the input and makes the window; after it, it draws and the server shows the drawing. Not
# part of the tests; run bench/run.sh first, which builds what this runs.
#
#   bench/steps.sh                 20 runs of each program, sampled every 100 us, on processors 2-5
#   RUNS=N PERIOD_NS=N CPUS=LIST   runs of each, the sampling period, the processors it all runs on
#   BENCH_BUILD=DIR                where bench/run.sh built the programs (/tmp/build-bench)
#
# Needs perf (linux-perf) and strace, from `scripts/deps.sh bench`, and root, to sample the X server
# and the kernel. Sampling costs time itself: the steps take longer than in bench/run.sh, alike for both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-/tmp/build-bench}
runs=${RUNS:-20}
period=${PERIOD_NS:-100000}
cpus=${CPUS:-2-5}
game=$build/game/doreruda bare=$build/bench/bare drive=$build/bench/benchdrive
for file in "$game" "$bare" "$drive"; do
    [[ -x $file ]] || { echo "$file is missing: run bench/run.sh first" >&2; exit 1; }
done
[[ $(id -u) -eq 0 ]] || { echo "bench/steps.sh samples the X server and the kernel: run it as root" >&2; exit 1; }
out=$build/steps
rm -rf "$out"
mkdir -p "$out/runtime" "$out/traces"
chmod 700 "$out/runtime"

xvfb_pid="" perf_pid=""
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    [[ -n $perf_pid ]] && kill -INT "$perf_pid" 2>/dev/null || true
}
trap cleanup EXIT

# One run on a fresh X server, as in bench/run.sh: the driver's trace (CLOCK_MONOTONIC) marks each step.
run() {
    local name=$1 program=$2 trace=$3 display
    shift 3
    rm -f "$out/display"
    taskset -c "$cpus" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 200); do [[ -s $out/display ]] && break; sleep 0.02; done
    [[ -s $out/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
    display=:$(head -n1 "$out/display")
    env -i PATH=/usr/bin:/bin HOME="$out/runtime" XDG_RUNTIME_DIR="$out/runtime" LANG=C.UTF-8 \
        DISPLAY="$display" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS="unix:path=$out/runtime/no-bus" \
        taskset -c "$cpus" "$drive" --stop-after popup --trace -- "$@" "$program" >/dev/null 2>"$trace" ||
        { echo "the run of $name failed: $trace" >&2; exit 1; }
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

echo "Sampling $runs runs of each program on processors $cpus" >&2
perf record -a -C "$cpus" -e cpu-clock -c "$period" -k CLOCK_MONOTONIC -o "$out/perf.data" \
    >/dev/null 2>"$out/perf.log" &
perf_pid=$!
sleep 1
for i in $(seq "$runs"); do
    run game "$game" "$out/traces/game-$i.txt"
    run bare "$bare" "$out/traces/bare-$i.txt"
done
kill -INT "$perf_pid"
wait "$perf_pid" || true
perf_pid=""

echo "Tracing one run of each program's system calls" >&2
strace=$(command -v strace)
for name in game bare; do
    program=$game
    [[ $name == bare ]] && program=$bare
    # strace's clock is the wall clock; the offset to CLOCK_MONOTONIC is taken just before.
    python3 -c 'import time; print(time.time() - time.monotonic())' >"$out/strace-$name.offset"
    # Interruptible (-I1), so that the driver's SIGTERM ends it, and the program with it.
    run "$name" "$program" "$out/strace-$name.trace" "$strace" -I1 -f -ttt -o "$out/strace-$name.txt" \
        setpriv --pdeathsig KILL --
done

perf script -i "$out/perf.data" -F comm,pid,tid,time,ip,sym,dso 2>/dev/null >"$out/samples.txt"
python3 "$root/bench/profile/steps.py" "$out" "$period" | tee "$out/report.txt"
echo "Report: $out/report.txt" >&2
