#!/usr/bin/env bash
# The Windows build under Wine: its unit tests, then voldram.exe from the
# unpacked zip in a window on a virtual X display, driven by xdotool and
# compared with the headless runner's snapshots for the same keys.
#   wine_test.sh GAME_BUILD UNPACKED_ZIP NATIVE_BUILD
# GAME_BUILD holds the cross-built test programs, NATIVE_BUILD voldram-replay,
# x_window_tool and the pictures. Wine keeps its state in GAME_BUILD/../wine.
# Waits are polls with generous bounds, so a slow busy machine passes too.
set -euo pipefail

game_build=$(realpath "$1")
unpacked=$(realpath "$2")
native=$(realpath "$3")
replay=$native/voldram-replay
tool=$native/tests/host/x_window_tool
random_seconds=${VOLDRAM_RANDOM_SECONDS:-60}

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
for needed in "$wine" "$wineserver" Xvfb xdotool jwm "$replay" "$tool"; do
  command -v "$needed" >/dev/null || { echo "FAIL: $needed is missing"; exit 1; }
done

# A prefix of the build's own, made once and kept, and quiet: no debug lines,
# no offer to install .NET or a browser, no sound driver (the machine has no
# sound card, and Wine's would complain on standard error).
export WINEPREFIX
WINEPREFIX=$(realpath -m "$game_build/../wine")
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv="

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 4>&1  # for failures met inside a poll, whose output is hidden
fail() { echo "FAIL: $*" >&4; exit 1; }

# A display number of its own: Xvfb picks a free one and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"

# One Wine server for the whole run, so that each program starts quickly.
# A prefix whose making was cut short is made again: Wine would mend it at
# the next program's start, ending the programs that run meanwhile.
if [ ! -f "$WINEPREFIX/.voldram-ready" ]; then
  rm -rf "$WINEPREFIX"
  # It says it failed for the 32-bit part, which a 64-bit prefix does without.
  "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || true
  "$wineserver" -w
  [ -f "$WINEPREFIX/system.reg" ] || fail "no Wine prefix: $(cat "$work/wineboot.log")"
  touch "$WINEPREFIX/.voldram-ready"
fi
"$wineserver" -p

echo "unit tests under Wine"
for t in platform picture game; do
  (cd "$game_build/tests/$t" && "$wine" "./test_$t.exe" --gtest_brief=1 >"$work/test_$t.out" 2>&1) ||
    fail "test_$t.exe: $(tail -40 "$work/test_$t.out")"
  tail -3 "$work/test_$t.out"
done

# Polls `command` until it succeeds, for at most `seconds`.
wait_for() {
  local what=$1 seconds=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || fail "timed out waiting for $what (the window: $("$tool" look "$window" 2>&1))"
    sleep 0.1
  done
}

jwm 2>"$work/wm.log" &
wm_pid=$!
wm_ready() {
  kill -0 "$wm_pid" 2>/dev/null || fail "the window manager ended: $(cat "$work/wm.log")"
  xdotool get_num_desktops
}
wait_for "the window manager" 120 wm_ready

window=""
find_window() {
  kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window showed: $(cat "$work"/*.err)"
  window=$(xdotool search --onlyvisible --name '^Voldram$' | head -1) && [ -n "$window" ]
}
shows() { "$tool" shows "$window" "$work/snaps/$1.png"; }

start_game() { # FOLDER: the current directory to start in
  (cd "$1" && exec "$wine" "$unpacked/voldram.exe") 2>>"$work/game.err" &
  game_pid=$!
  wait_for "the game's window" 180 find_window
}
wait_for_exit() { # seconds
  local end=$((SECONDS + $1))
  while kill -0 "$game_pid" 2>/dev/null; do
    [ $SECONDS -lt $end ] || fail "the process did not end"
    sleep 0.1
  done
}
ended_with() {
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1"
}

# The pictures of the zip, the first one with a byte 0x1A early in it: a
# comment block right after the colour table, which the game skips, but
# where a file read in text mode would end.
pictures=$work/pictures
cp -r "$unpacked/pictures" "$pictures"
title=$pictures/intro1.gif
flags=$(od -An -tu1 -j10 -N1 "$title" | tr -d ' ')
header=$((13 + ((flags & 128) ? 3 * (2 << (flags & 7)) : 0)))
{
  head -c "$header" "$unpacked/pictures/intro1.gif"
  printf '\041\376\004\032\015\012\032\000'
  tail -c +$((header + 1)) "$unpacked/pictures/intro1.gif"
} >"$title"

echo "game: the title, the first map and the first battle as the headless runner shows them"
cat >"$work/script" <<'EOF'
snap title
key a
snap map
key a
snap battle
type 12
snap typed
key Ctrl+C
snap break
EOF
(cd "$pictures" && "$replay" --script "$work/script" --snapshots "$work/snaps" >"$work/replay.out") || true
for snap in title map battle typed break; do
  [ -f "$work/snaps/$snap.png" ] || fail "the headless runner made no $snap snapshot: $(cat "$work/replay.out")"
done

start_game "$pictures"
[ "$(xdotool getwindowname "$window")" = "Voldram" ] || fail "the window's title"
wait_for "the title screen, the 0x1A byte read as it is" 120 shows title
xdotool key a
wait_for "the first map" 60 shows map
xdotool key a
wait_for "the first battle" 60 shows battle
xdotool type --delay 80 12
wait_for "the typed digits on the command line" 60 shows typed
xdotool key ctrl+c
wait_for "the break" 60 shows break
sleep 1  # the report's pause before its last key
xdotool key space
wait_for_exit 60
ended_with 0 "a key after the break"

echo "game: started from another folder, closing the window"
if grep -q SDL_GetBasePath "$(dirname "$0")"/../../src/platform/host/sdl/*.cpp; then
  mkdir "$work/elsewhere"
  (cd "$unpacked" && "$replay" --script <(echo "snap zip_title") --snapshots "$work/snaps" >/dev/null) || true
  start_game "$work/elsewhere"
  wait_for "the title screen from the pictures beside the program" 120 shows zip_title
else
  echo "SKIP: the program does not yet look for its pictures beside itself"
  start_game "$pictures"
fi
"$tool" close "$window"
wait_for_exit 60
ended_with 0 "closing the window"

echo "game: no window to be had, told in a message box"
status=0
SDL_VIDEODRIVER=none "$wine" "$unpacked/voldram.exe" 2>"$work/none.err" &
game_pid=$!
box=""
find_box() { box=$(xdotool search --onlyvisible --name '^Voldram$' | head -1) && [ -n "$box" ]; }
wait_for "the message box" 120 find_box
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
wait_for_exit 60
ended_with 1 "without a window"
grep -q '^voldram: cannot open a window: .' "$work/none.err" || fail "without a window: $(cat "$work/none.err")"

echo "game: $random_seconds s of random keys from the whole key table"
# xdotool's names for every key the key table knows, alone and with Shift,
# Ctrl and Alt as the table gives them meaning.
keys=()
for k in {a..z} {0..9} minus equal bracketleft bracketright backslash semicolon apostrophe \
  comma period slash grave space Return KP_Enter BackSpace Tab Escape Up Down Left Right Home End \
  Prior Next Insert Delete Pause Shift_L Control_L Alt_L F{1..12}; do
  keys+=("$k")
done
for k in {a..z} Left Right Home End Prior Next Return 2 6 minus bracketleft backslash \
  bracketright Pause; do
  keys+=("ctrl+$k")
done
for k in {a..z} {0..9} minus equal Return; do keys+=("alt+$k"); done
for k in Tab F{1..12} {a..z}; do keys+=("shift+$k"); done
for k in F{1..12}; do keys+=("ctrl+$k" "alt+$k"); done
# Without the window manager, whose own keys (Alt with a digit changes the
# desktop) would hide the window: here every key reaches the game.
kill "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
wm_pid=""
RANDOM=16
end=$((SECONDS + random_seconds))
runs=0
while [ $SECONDS -lt $end ]; do
  start_game "$pictures"
  runs=$((runs + 1))
  while [ $SECONDS -lt $end ] && kill -0 "$game_pid" 2>/dev/null; do
    batch=()
    for _ in $(seq 10); do batch+=("${keys[RANDOM % ${#keys[@]}]}"); done
    xdotool key --delay 30 "${batch[@]}" 2>/dev/null || true
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    wait_for "the window after the random keys" 60 find_window
    "$tool" close "$window"
    wait_for_exit 60
  fi
  ended_with 0 "random keys, run $runs"
done
echo "random keys: $runs runs, each ended with status 0"

# The game itself wrote nothing to standard error.
[ ! -s "$work/game.err" ] || fail "the game wrote to standard error: $(head -c 4000 "$work/game.err")"
echo "Windows tests under Wine passed"
