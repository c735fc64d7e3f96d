#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the folder that
# holds its pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

build=build
cmake -S . -B "$build" >/dev/null
# The game, and the pictures it reads from its current directory.
cmake --build "$build" -j "$(nproc)" --target voldram pictures
cd "$build/pictures"
exec ../voldram
