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
source "$(dirname "$0")/x_session.sh"
window_state() { look; }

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
