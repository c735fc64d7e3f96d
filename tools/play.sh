#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the folder that
# holds its pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

build=build
cmake -S . -B "$build" >/dev/null
targets=(voldram)
# The picture generator's target, once there is one, fills the pictures folder.
if cmake --build "$build" --target help | grep -qx '\.\.\. pictures'; then targets+=(pictures); fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
mkdir -p "$build/pictures"
cd "$build/pictures"
exec ../voldram
