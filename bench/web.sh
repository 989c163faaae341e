#!/usr/bin/env bash
# The benchmark in a web browser: the game's page (scripts/web.sh, build-web/page) against the bare
# reference built the same way (the same Qt for WebAssembly, the same Asyncify, the same page), both
# loaded in Debian's headless Chromium from a server on 127.0.0.1: download sizes, and the time from
# navigation to the intro's first paint and to "BEGIN >" taking a click. Method: bench/README.md.
#
#   taskset -c 2-14 bench/web.sh    # RUNS=15 loads of each, taking turns (about a minute)
#
#   BENCH_BUILD=DIR   where the bare reference is built (/tmp/build-bench)
#   JOBS=N            build jobs (4)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-/tmp/build-bench}

QUIB_JOBS=${JOBS:-4} "$root/scripts/web.sh" >/dev/null
# The Qt and Emscripten the game's web build was made with.
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$root/build-web/CMakeCache.txt")
emsdk=$(sed -n 's/^QUIB_WEB_EMSDK:[A-Z]*=//p' "$root/build-web/CMakeCache.txt")
export EMSDK=$emsdk EMSCRIPTEN=/usr/share/emscripten NODE_PATH=/usr/share/nodejs
cmake -S "$root/bench" -B "$build/web-bare" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
cmake --build "$build/web-bare" --parallel "${JOBS:-4}" >"$build/web-bare-build.log" 2>&1 ||
    { tail -n 40 "$build/web-bare-build.log" >&2; exit 1; }
echo "Game at $(git -C "$root" describe --always --dirty); $(chromium --version 2>/dev/null); $(emcc --version | head -n1)"
PYTHONPATH=$root/tests/driver exec /usr/bin/python3 "$root/bench/web.py" "$root/build-web/page" doreruda \
    "$build/web-bare/page" bare
