#!/usr/bin/env bash
# The window on a virtual X display, driven by xdotool: a probe program of
# known screens, then the game itself.
#   window_test.sh VOLDRAM VOLDRAM_REPLAY WINDOW_PROBE X_WINDOW_TOOL PICTURES [SCREENSHOT]
# The game runs in PICTURES when that folder holds pictures, else in an empty one.
# Waits are polls with generous bounds, so a slow busy machine passes too.
set -euo pipefail

voldram=$(realpath "$1")
replay=$(realpath "$2")
probe=$(realpath "$3")
tool=$(realpath "$4")
pictures=$5
screenshot=${6:+$(realpath -m "$6")}
skip=77

for needed in Xvfb xdotool jwm; do
  if ! command -v "$needed" >/dev/null; then
    if [ "${CI:-}" = "true" ]; then echo "FAIL: $needed is missing"; exit 1; fi
    echo "SKIP: $needed is missing (tools/install-deps.sh installs it)"
    exit $skip
  fi
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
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
export SDL_AUDIODRIVER=dummy  # no sound card needed, and no noise from probing one
export TSAN_OPTIONS="suppressions=$(realpath "$(dirname "$0")")/tsan.supp ${TSAN_OPTIONS:-}"

# Polls `command` until it succeeds, for at most `seconds`.
wait_for() {
  local what=$1 seconds=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || fail "timed out waiting for $what (the window: $(look 2>&1))"
    sleep 0.05
  done
}

# A window manager, as every desktop has: it frames the window and carries
# out its full screen requests.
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
  window=$(xdotool search --onlyvisible --name '^Voldram$' | head -1) && [ -n "$window" ]; }

look() { "$tool" look "$window"; }
# look's fields: width height left top right bottom centre
looks_like() { [ "$(look)" = "$*" ]; }
centre_is() { [ "$(look | cut -d' ' -f7)" = "$1" ]; }
size_is() { [ "$(look | cut -d' ' -f1-2)" = "$1 $2" ]; }

ended_with() {
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1"
}
wait_for_exit() { # seconds
  local end=$((SECONDS + $1))
  while kill -0 "$game_pid" 2>/dev/null; do
    [ $SECONDS -lt $end ] || fail "the process did not end"
    sleep 0.05
  done
}

# The game's window is 4:3, whatever it shows.
filled_4_by_3_any() {
  read -r w h _ < <(look)
  [ $((w * 3)) -eq $((h * 4)) ] && [ "$w" -ge 640 ] && [ "$w" -le 1280 ]
}

# The colours of the default palette's entries 1, 2, 4 and 42.
blue=0000AA green=00AA00 red=AA0000 entry42=FF7D00

echo "probe: window, shape, full screen, keys, end"
"$probe" 2>"$work/probe.err" &
game_pid=$!
wait_for "the probe's window" 120 find_window
wait_for "the first screen" 60 centre_is $blue
# The window is 4:3 and the picture fills it to the edges.
filled_4_by_3() {
  read -r w h left top right bottom centre < <(look)
  [ $((w * 3)) -eq $((h * 4)) ] && [ "$w" -ge 640 ] && [ "$w" -le 1280 ] &&
    [ "$left $top $right $bottom" = "0 0 $((w - 1)) $((h - 1))" ] && [ "$centre" = $blue ]
}
wait_for "a filled 4:3 window" 30 filled_4_by_3

xdotool windowsize "$window" 1000 500
# Letterboxed: 666×500 in the middle, black bars left and right.
wait_for "a letterboxed 1000x500 window" 30 looks_like 1000 500 167 0 832 499 $blue

xdotool key F11
wait_for "full screen" 30 size_is 1280 1024
wait_for "4:3 in full screen" 30 looks_like 1280 1024 0 32 1279 991 $blue
xdotool key F11
wait_for "the window back from full screen" 30 size_is 1000 500
xdotool key alt+Return
wait_for "full screen from Alt+Enter" 30 size_is 1280 1024
xdotool key alt+Return
wait_for "the window back from Alt+Enter" 30 size_is 1000 500
centre_is $blue || fail "F11 or Alt+Enter reached the game"

xdotool key a
wait_for "a key press to leave the first screen" 30 centre_is $green
xdotool key shift
wait_for "Shift alone to end a wait" 30 centre_is $red
xdotool type --delay 50 42
xdotool key Return
wait_for "the typed number 42" 30 centre_is $entry42
xdotool key space
wait_for_exit 60
ended_with 0 "the probe's end"

echo "game: the screens the headless runner shows, then closing the window"
# The same keys through the headless runner give the screens the window must show.
if ! compgen -G "$pictures/*.gif" >/dev/null; then
  pictures="$work/pictures"
  mkdir "$pictures"
fi
cd "$pictures"
printf '%s\n' "snap title" "key a" "snap second" "key a" "snap third" "type 12" "snap typed" >"$work/script"
"$replay" --script "$work/script" --snapshots "$work/snaps" >"$work/replay.out" || true
for snap in title second third typed; do
  [ -f "$work/snaps/$snap.png" ] || fail "the headless runner made no $snap snapshot: $(cat "$work/replay.out")"
done
shows() { "$tool" shows "$window" "$work/snaps/$1.png"; }

"$voldram" 2>"$work/game.err" &
game_pid=$!
wait_for "the game's window" 120 find_window
wait_for "a 4:3 window" 30 filled_4_by_3_any
[ "$(xdotool getwindowname "$window")" = "Voldram" ] || fail "the window's title"
wait_for "the title screen" 60 shows title
if [ -n "$screenshot" ]; then "$tool" shot "$window" "$screenshot"; fi
xdotool key a
wait_for "a key press to leave the title screen" 60 shows second
xdotool key a
wait_for "the third screen" 60 shows third
xdotool type --delay 50 12
wait_for "the typed characters" 60 shows typed
"$tool" close "$window"
wait_for_exit 60
ended_with 0 "closing the window"

echo "game: the system's quit request"
"$voldram" 2>>"$work/game.err" &
game_pid=$!
wait_for "the game's window" 120 find_window
kill -TERM "$game_pid"
wait_for_exit 60
ended_with 0 "the quit request"

echo "game: no window to be had"
status=0
DISPLAY=":none" SDL_VIDEODRIVER=x11 "$voldram" 2>"$work/none.err" || status=$?
[ "$status" -eq 1 ] || fail "without a display: exit status $status, not 1"
grep -q '^voldram: cannot open a window: .' "$work/none.err" || fail "without a display: $(cat "$work/none.err")"
[ "$(wc -l <"$work/none.err")" -eq 1 ] || fail "without a display, more than one line: $(cat "$work/none.err")"

# Nothing on standard error but that line: no sanitizer report, no noise.
for err in "$work/probe.err" "$work/game.err"; do
  [ ! -s "$err" ] || fail "$(basename "$err" .err) wrote to standard error: $(head -c 4000 "$err")"
done

echo "window test passed"
