#!/usr/bin/env bash
# The notes over the window's picture, read back off the window's pixels:
# the first start's flashing warning, held until a key and kept as given only
# then (a kill before leaves it unsaid), in full screen and at 640×480; F9's
# and F12's notes; reduced flashing said at start; none with --no-notes.
#   note_test.sh VOLDRAM VOLDRAM_REPLAY X_WINDOW_TOOL PICTURES
# Waits are polls with generous bounds, so a slow busy machine passes too.
set -euo pipefail

voldram=$(realpath "$1")
replay=$(realpath "$2")
tool=$(realpath "$3")
pictures=$(realpath "$4")
source "$(dirname "$0")/x_session.sh"
need_pictures "$pictures"
window_state() { look; echo "note: $("$tool" note "$window" | paste -sd'|')"; }

(cd "$pictures" && "$replay" --script <(echo "snap title") --snapshots "$work/snaps" >/dev/null) || true
[ -f "$work/snaps/title.png" ] || fail "the headless runner made no title snapshot"
shows_title() { "$tool" shows "$window" "$work/snaps/title.png"; }

# The note's lines are broken at spaces, or inside a word longer than a
# line: compared with the blanks left out, with the text as the window's
# font reads back (Cyrillic А as Latin A).
squashed() { tr -d ' \n'; }
note_says() { [ "$("$tool" note "$window" | squashed)" = "$("$tool" reads-as "$1" | squashed)" ]; }
no_note() { [ -z "$("$tool" note "$window")" ]; }
# Any window of the game's, whatever its title's note.
find_any_window() {
  kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window showed: $(cat "$work"/*.err)"
  window=$(xdotool search --onlyvisible --name '^Voldram' | head -1) && [ -n "$window" ]
}
start_game() { # CONFIG ERR ARGS...
  local config=$1 err=$2
  shift 2
  (cd "$pictures" && XDG_CONFIG_HOME=$config exec "$voldram" "$@" >"${err%.err}.out" 2>"$err") &
  game_pid=$!
  wait_for "the window" 120 find_any_window
}
close_window() {
  "$tool" close "$window"
  wait_for_exit 60
  ended_with 0 "closing the window"
}

warning="Flashing ahead: the final stage flashes the whole screen in bright colours. F9 reduces flashing. Press a key to go on."
fresh=$work/fresh
settings=$fresh/voldram/settings.ini

echo "the flashing warning in full screen, and a kill before it is answered"
start_game "$fresh" "$work/full.err" --fullscreen
wait_for "full screen" 60 size_is 1280 1024
wait_for "the warning over the picture" 60 note_says "$warning"
sleep 5 # longer than a passing note lasts: this one stays
note_says "$warning" || fail "the warning went unanswered: $("$tool" note "$window")"
[ ! -e "$settings" ] || ! grep -q "flashing-warning-shown=yes" "$settings" ||
  fail "the warning was kept as given before it was answered"
kill -KILL "$game_pid"
wait "$game_pid" || true
game_pid=""

echo "at 640x480, answered with a key that the game does not get; narrated"
shots="$work/Снимки Анны – Ωμέγα"
mkdir "$shots"
XDG_PICTURES_DIR=$shots start_game "$fresh" "$work/small.err" --narrate
xdotool windowsize "$window" 640 480
wait_for "640x480" 60 size_is 640 480
wait_for "the warning again after the kill" 60 note_says "$warning"
wait_for "the title screen beside the note" 60 shows_title
# Said after the title: the warning, and what the key that answers it does.
said_warning() { [ "$(wc -l <"$work/small.out")" -eq 3 ]; }
wait_for "the warning said" 60 said_warning
printf '%s\n' "Voldram. Your tank and cannon at sunset." "Press any key." \
  "$warning That key only answers this note; the game waits for the next." |
  cmp -s - "$work/small.out" || fail "the narration of the first start: $(cat "$work/small.out")"
xdotool key a
wait_for "the warning gone" 60 no_note
wait_for "the warning kept as given" 60 grep -qx "flashing-warning-shown=yes" "$settings"
shows_title || fail "the key that answered the warning reached the game"
said_warning || fail "said after the warning's answer: $(cat "$work/small.out")"

echo "F9 and F12, into a folder of Cyrillic and Greek letters"
xdotool key F9
wait_for "F9's note" 60 note_says "reduced flashing on (F9)"
wait_for "F9's note to pass" 60 no_note
xdotool key F12
wait_for "the screenshot's line" 60 grep -q "^voldram: screenshot saved to " "$work/small.err"
shot=$(sed -n 's/^voldram: screenshot saved to //p' "$work/small.err")
[[ "$shot" == "$shots/voldram-"*.png ]] || fail "the screenshot's path: $shot"
wait_for "F12's note" 60 note_says "screenshot saved to $shot"
# The letters themselves, read back: not '?' (nor, with GNU Unifont, codes).
"$tool" note "$window" | squashed | grep -qF "$("$tool" reads-as "Снимки Анны" | squashed)" ||
  fail "F12's note: $("$tool" note "$window")"
shows_title || fail "F9 or F12 reached the game"
close_window

echo "a missing picture: named with the folder looked in, over the picture and in the narration"
missing="$work/Картинки без титула"
mkdir "$missing"
cp "$pictures"/*.gif "$missing/"
rm "$missing/intro1.gif"
(cd "$work" && XDG_CONFIG_HOME=$fresh exec "$voldram" --narrate --pictures "$missing" \
  >"$work/missing.out" 2>"$work/missing.err") &
game_pid=$!
wait_for "the window" 120 find_any_window
wait_for "the missing picture's note" 60 note_says "picture intro1.gif not found in $missing"
wait_for "the missing picture's narrated line" 60 \
  grep -qxF "Picture intro1.gif not found in $missing." "$work/missing.out"
grep -qx "voldram: intro1.gif: File Not Found" "$work/missing.err" ||
  fail "the report line: $(cat "$work/missing.err")"
close_window

echo "started again: reduced flashing said, no warning; --no-notes: the title alone"
start_game "$fresh" "$work/again.err"
wait_for "reduced flashing at start" 60 note_says "reduced flashing on (F9)"
close_window
start_game "$fresh" "$work/quiet.err" --no-notes
wait_for "the title screen" 60 shows_title
xdotool key F9
title_is() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }
wait_for "F9 in the title" 60 title_is "Voldram - reduced flashing off (F9)"
no_note || fail "a note with --no-notes: $("$tool" note "$window")"
close_window

echo "note test passed"
