#!/usr/bin/env bash
# Builds the game and every test, and runs them all headless: first built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the "sanitize" preset, in build-sanitize/), then the ordinary test build
# (the "test" preset, in build-test/), whose CTest summary is the last thing printed. Both presets
# require every test tool and make every compiler warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

for preset in sanitize test; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs"
done

echo "== Tests built with AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --preset sanitize -j"$jobs"

echo "== Tests"
ctest --preset test -j"$jobs"
