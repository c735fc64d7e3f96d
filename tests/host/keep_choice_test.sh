#!/usr/bin/env bash
# Which kept game goes on, as a returning player meets it: a start with a
# stray key at the title never takes the offer from a game that reached a
# battle, and 25 of them leave it kept; --continue N; a game played with a
# pack goes on with it from a plain start, and with the pack gone says what
# it needs and stays as it is; a file size limit and a full disk leave the
# game playing, told over the picture in full screen.
#   keep_choice_test.sh VOLDRAM VOLDRAM_REPLAY X_WINDOW_TOOL PICTURES NIGHT_PACK
set -euo pipefail

voldram=$(realpath "$1")
replay=$(realpath "$2")
tool=$(realpath "$3")
pictures=$(realpath "$4")
night=$(realpath "$5")
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/kept_session.sh"
window_state() { xdotool getwindowname "$window" 2>&1; echo "note: $("$tool" note "$window" | paste -sd'|')"; }

need_pictures "$pictures"
[ -f "$night/battle1.gif" ] || fail "no night pack in $night"
cd "$pictures"
squashed() { tr -d ' \n'; }
note_has() { "$tool" note "$window" | squashed | grep -qF -- "$(printf '%s' "$1" | squashed)"; }
start() { # ARGS...: the game started, its window found
  "$voldram" "$@" 2>"$work/game.err" &
  game_pid=$!
  wait_for "the game's window" 120 find_window
}
killed() { kill -KILL "$game_pid"; wait "$game_pid" 2>/dev/null || true; game_pid=""; }
closed() { "$tool" close "$window"; wait_for_exit 60; }
last_screen_of() { # RECORDING SNAPS
  local status=0
  "$replay" --script "$1" --snapshots "$2" >/dev/null 2>"$work/replay.err" || status=$?
  [ "$status" -eq 3 ] || fail "the replay of $1: status $status: $(cat "$work/replay.err")"
}
# A new game played to stage 1's command line, then killed: its file.
newest_is_not() { [ "$(kept)" != "$1" ]; }
played_to_battle() { # ARGS...
  local before
  before=$(kept)
  start "$@"
  xdotool key space
  wait_for "a new kept file" 60 newest_is_not "$before"
  recording=$(kept)
  wait_for "the map" 60 waiting 0
  keys space 5 Return
  grep -q '^file [0-9a-f]* battle1.gif' "$recording" || fail "stage 1 was not reached"
  killed
}

echo "a stray start: the game with a battle is still the one F5 goes on with"
played_to_battle
battle=$recording
last_screen_of "$battle" "$work/battle"
start
xdotool key space
wait_for "the stray start's file" 60 kept_more 1
closed
[ "$(kept_count)" -eq 1 ] || fail "the stray start left its file: $(ls "$kept_dir")"
start
wait_for "the offer in the title" 60 title_says 'F5 goes on with the game of .*, stage 1'
wait_for "the offer over the picture" 60 note_has "F5 goes on with the game of"
sleep 9 # longer than a passing note lasts: the offer stands
note_has "F5 goes on with the game of" || fail "the offer left the picture"
xdotool key F5
wait_for "the battle's screen" 60 "$tool" shows "$window" "$work/battle/last.png"
closed

echo "25 stray starts, killed: the game with a battle is kept and offered"
for _ in $(seq 25); do
  before=$(kept)
  start
  xdotool key space
  wait_for "a stray file" 60 newest_is_not "$before"
  killed
done
[ -f "$battle" ] || fail "the game with a battle was pruned"
[ "$(kept_count)" -le 2 ] || fail "empty games kept: $(kept_count)"
start
wait_for "the offer in the title" 60 title_says 'F5 goes on with the game of .*, stage 1'
closed

echo "--continue N: the game of that number in --games"
"$voldram" --games >"$work/games"
number=$(grep -F "  $battle" "$work/games" | cut -d' ' -f1)
[ -n "$number" ] || fail "--games: $(cat "$work/games")"
grep -q "^$number  .*  stage 1, not ended, hit points tank [0-9]*, cannon [0-9]*, enemy [0-9-]*  $battle\$" "$work/games" || fail "--games: $(cat "$work/games")"
start --continue "$number"
wait_for "the battle's screen" 60 "$tool" shows "$window" "$work/battle/last.png"
closed
status=0
"$voldram" --continue 99 2>"$work/game.err" || status=$?
[ "$status" -eq 2 ] && grep -q "no kept game 99" "$work/game.err" || fail "--continue 99: $status $(cat "$work/game.err")"

echo "a pack's game: offered with its pack from a plain start, and goes on with it"
cp -r "$night" "$work/night"
played_to_battle --pack "$work/night"
pack_game=$recording
grep -q "^# pack $work/night\$" "$pack_game" || fail "the pack is not named: $(head -n 5 "$pack_game")"
"$replay" --pack "$work/night" --script "$pack_game" --snapshots "$work/pack-battle" >/dev/null 2>&1 || true
start
wait_for "the offer with the pack" 60 title_says 'F5 goes on with the game of .*, stage 1 (pack night)'
xdotool key F5
wait_for "the pack's battle screen" 60 "$tool" shows "$window" "$work/pack-battle/last.png"
closed
[ -f "$pack_game" ] || fail "the pack's game was moved: $(ls "$kept_dir")"

echo "the pack gone: what it needs is said, the file stays, the other game is offered"
mv "$work/night" "$work/night-gone"
start
wait_for "what the game needs" 60 grep -q "cannot go on here: it was played with the pack $work/night, which is not there" "$work/game.err"
wait_for "the offer of the other game" 60 title_says 'F5 goes on with the game of .*, stage 1$'
wait_for "what it needs over the picture, beside the offer" 60 note_has "cannot go on here: it was played with the pack"
note_has "F5 goes on with the game of" || fail "the offer is not over the picture"
closed
[ -f "$pack_game" ] || fail "the pack's game was moved: $(ls "$kept_dir")"
! ls "$kept_dir" | grep -q set-aside || fail "set aside: $(ls "$kept_dir")"
"$voldram" --games | grep -qF "pack $work/night  $pack_game" || fail "--games: $("$voldram" --games)"
mv "$work/night-gone" "$work/night"

echo "F5 again steps through the unfinished games, each named, and narrated"
"$voldram" --narrate >"$work/narration" 2>"$work/game.err" &
game_pid=$!
wait_for "the game's window" 120 find_window
wait_for "the offer with the pack" 60 title_says 'F5 goes on with the game of .*, stage 1 (pack night)'
xdotool key F5
wait_for "the pack's battle screen" 60 "$tool" shows "$window" "$work/pack-battle/last.png"
wait_for "the next game named" 60 note_has "F5 again: the game of"
xdotool key F5
wait_for "the other game's battle screen" 60 "$tool" shows "$window" "$work/battle/last.png"
closed
grep -q "^F5 goes on with the game of .*, stage 1 (pack night)$" "$work/narration" &&
  grep -q "^F5 again: the game of .*, stage 1$" "$work/narration" ||
  fail "the offer was not narrated: $(cat "$work/narration")"
[ -f "$pack_game" ] && [ -f "$battle" ] || fail "a game was moved: $(ls "$kept_dir")"

echo "F5 on the screen of a fatal error does nothing to the kept games"
mkdir "$work/damaged"
cp "$pictures"/*.gif "$work/damaged/"
head -c "$(($(stat -c %s "$pictures/intro1.gif") / 2))" "$pictures/intro1.gif" >"$work/damaged/intro1.gif"
ls -l --time-style=+%s.%N "$kept_dir" >"$work/kept-before"
"$voldram" --pictures "$work/damaged" 2>"$work/game.err" &
game_pid=$!
wait_for "the game's window" 120 find_window
wait_for "the fatal error" 60 grep -q 'intro1.gif: ' "$work/game.err"
sleep 2 # the report's pause before its last key
xdotool key F5
sleep 2
ls -l --time-style=+%s.%N "$kept_dir" >"$work/kept-after"
cmp -s "$work/kept-before" "$work/kept-after" ||
  fail "F5 changed the kept games: $(diff "$work/kept-before" "$work/kept-after")"
xdotool key space
wait_for_exit 60
ended_with 1 "the fatal error"

# Commands until the file outgrows its limit, or the line is there.
play_until_told() {
  local _
  for _ in $(seq 40); do
    [ -s "$work/game.err" ] && break
    xdotool key 4 Return
    sleep 0.5
  done
  wait_for "$1: the line" 60 test -s "$work/game.err"
}

echo "a file size limit of 1500 bytes: not kept, told in full screen, play goes on"
prlimit --fsize=1500 "$voldram" --fullscreen 2>"$work/game.err" &
game_pid=$!
wait_for "the game's window" 120 find_window
xdotool key space space
play_until_told "size limit"
grep -q '^voldram: this game is not being kept: cannot write in .*(File too large)$' "$work/game.err" ||
  fail "size limit: $(cat "$work/game.err")"
wait_for "the note over the full screen" 60 note_has "this game is not being kept"
xdotool key 5 Return
sleep 1
kill -0 "$game_pid" || fail "size limit: the game ended"
closed

echo "a full disk at the first key: no empty file left, told in full screen, play goes on"
full=$work/full
mkdir -p "$full"
if mount -t tmpfs -o size=64k tmpfs "$full" 2>/dev/null; then
  mkdir -p "$full/voldram"
  dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null || true
  XDG_STATE_HOME=$full "$voldram" --fullscreen 2>"$work/game.err" &
  game_pid=$!
  wait_for "the game's window" 120 find_window
  xdotool key space
  wait_for "full disk: the line" 60 test -s "$work/game.err"
  grep -q '^voldram: this game is not being kept: cannot write in .*(No space left on device)$' "$work/game.err" ||
    fail "full disk: $(cat "$work/game.err")"
  wait_for "the note over the full screen" 60 note_has "this game is not being kept"
  [ -z "$(ls "$full/voldram")" ] || fail "full disk: a file was left: $(ls -l "$full/voldram")"
  xdotool key space
  sleep 1
  kill -0 "$game_pid" || fail "full disk: the game ended"
  closed
  umount "$full"
else
  echo "skipped: no tmpfs can be mounted here (not root)"
fi

echo "keep choice test passed"
