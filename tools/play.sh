#!/usr/bin/env bash
# Installs what building and playing need, builds the game and its pictures,
# and starts it; it finds the pictures beside itself. Options go to the game
# (bash tools/play.sh --fullscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh play

build=build
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target voldram pictures
exec "$build/voldram" "$@"
