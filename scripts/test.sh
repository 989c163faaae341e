#!/usr/bin/env bash
# Builds the game and every test, and runs them all headless: first built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the ordinary build, whose CTest summary is the last thing printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUIB_SANITIZE=address,undefined -DQUIB_REQUIRE_TEST_TOOLS=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIB_REQUIRE_TEST_TOOLS=ON >/dev/null
cmake --build build-test -j"$jobs"

echo "== Tests built with AddressSanitizer and UndefinedBehaviorSanitizer"
(
    cd build-sanitize
    export LSAN_OPTIONS="suppressions=$PWD/../tests/sanitizers/lsan.supp"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
    ctest --output-on-failure -j"$jobs"
)

echo "== Tests"
cd build-test
ctest --output-on-failure -j"$jobs"
