#!/usr/bin/env bash
# Installs what building and playing need, builds the game, its pictures,
# the rest of what `cmake --install` installs, voldram-replay and the example
# pack (all that the README's play section names), and starts the game; it
# finds the pictures beside itself. Options go to the game (bash tools/play.sh
# --fullscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
# VOLDRAM_BUILD names another build folder (the install test uses one of its own).
build=${VOLDRAM_BUILD:-build}
[ -n "${VOLDRAM_NO_INSTALL:-}" ] || bash tools/install-deps.sh play
cmake -S . -B "$build" >/dev/null
# All that `cmake --install "$build"` installs, so that it works right after
# this, and the headless runner and the example pack beside it (libpng and
# giflib, which they need, are among the play packages).
cmake --build "$build" -j "$(nproc)" --target installed-files voldram-replay night_pack
exec "$build/voldram" "$@"
