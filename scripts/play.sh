#!/usr/bin/env bash
# Builds the game (the "release" preset, in build/) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
exec build/doreruda
