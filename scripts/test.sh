#!/usr/bin/env bash
# Builds the game and every test, and runs them all headless: first the Windows build
# (scripts/windows.sh, in build-windows/) and the web build (scripts/web.sh, in build-web/), then the
# game and its tests built with AddressSanitizer and UndefinedBehaviorSanitizer (the "sanitize"
# preset, in build-sanitize/), then the ordinary test
# build (the "test" preset, in build-test/), whose CTest summary is the last thing printed. Both
# presets require every test tool and make every compiler warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)
# One compiler job per core, but no more than the free memory holds (about 1 GiB each in the sanitizer
# build), so that a machine shared with other builds slows down instead of running out of memory.
build_jobs=$jobs
free_gib=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo 2>/dev/null || true)
if [[ -n $free_gib ]] && (( free_gib < build_jobs )); then
    build_jobs=$(( free_gib > 1 ? free_gib : 1 ))
fi

# The Windows build first: the ordinary test build checks it and plays it under Wine. On a new
# machine this builds Qt for Windows once, which takes most of the first run (README.md, "For
# Windows").
QUIB_JOBS=$build_jobs scripts/windows.sh
# The web build too: the ordinary test build plays it in headless Chromium. On a new machine this
# builds Qt for WebAssembly once (README.md, "In a web browser").
QUIB_JOBS=$build_jobs scripts/web.sh

for preset in sanitize test; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$build_jobs"
done

echo "== Tests built with AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --preset sanitize -j"$jobs"

echo "== Tests"
ctest --preset test -j"$jobs"
