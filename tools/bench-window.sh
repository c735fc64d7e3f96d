#!/usr/bin/env bash
# The window's figures on a virtual X display: CPU per second at a waiting
# screen and the time from a key press to the changed screen, from
# bench/window_bench; then the CPU the game itself uses at its title screen.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target window_bench voldram >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  # The game and the window manager before their X server.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy
if command -v jwm >/dev/null; then
  jwm 2>/dev/null &
  pids+=($!)
  for _ in $(seq 600); do xdotool get_num_desktops >/dev/null 2>&1 && break; sleep 0.1; done
fi

echo "window_bench ($(nproc) cores):"
"$build/tests/host/window_bench"

# The game at its title screen, waiting for a key: CPU over ten seconds.
mkdir "$work/pictures"
(cd "$work/pictures" && exec "$(realpath "$OLDPWD/$build/voldram")") &
game=$!
pids+=($game)
for _ in $(seq 600); do xdotool search --onlyvisible --name '^Voldram$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
hz=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$game/stat"; }
before=$(cpu)
sleep 10
after=$(cpu)
awk -v t=$((after - before)) -v hz="$hz" \
  'BEGIN { printf "voldram at its title screen: %.1f ms CPU per second (%.2f%% of one core) over 10 s\n", 1000 * t / hz / 10, 100 * t / hz / 10 }'
