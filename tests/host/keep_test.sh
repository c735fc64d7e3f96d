#!/usr/bin/env bash
# The kept game in the window: a game killed in stage 2 goes on with
# --continue at the very screen it showed, and finished, replays headless to
# the same end; F5 at the title goes on too, and takes over a replay. A
# damaged kept file is set aside with one line; a full disk or a folder that
# cannot be made is told once and the game goes on; two games at once keep
# two files.
#   keep_test.sh VOLDRAM VOLDRAM_REPLAY X_WINDOW_TOOL PICTURES
set -euo pipefail

voldram=$(realpath "$1")
replay=$(realpath "$2")
tool=$(realpath "$3")
pictures=$(realpath "$4")
source "$(dirname "$0")/x_session.sh"
source "$(dirname "$0")/kept_session.sh"
window_state() { xdotool getwindowname "$window" 2>&1; }

need_pictures "$pictures"
cd "$pictures"
has_kept() { [ -n "$(kept)" ]; }
stage() { local c; for c in "$@"; do keys "$c" Return; done; }
start() { # ARGS...: the game started, its window found
  "$voldram" "$@" >"$work/game.out" 2>"$work/game.err" &
  game_pid=$!
  wait_for "the game's window" 120 find_window
}
# With --narrate, what is said as the game goes on: where, then the screen
# there as the headless runner says it (SNAPS/last.txt), and nothing of the
# game before it, once the game waits for the player.
prompted() { grep -qx 'Type a command from 1 to 6 and press Enter.\|Press any key.' "$work/game.out"; }
said_going_on() { # SNAPS RECORDING STAGE
  local began
  began=$(basename "$2" | sed 's/^game-[0-9]*-\([0-9][0-9]\)\([0-9][0-9]\).*/\1:\2/')
  wait_for "the narration of the screen gone on with" 60 prompted
  { echo "Going on with the game of $began, stage $3."; cat "$1/last.txt"; } >"$work/going-on.expected"
  sed -n '/^Going on with /,$p' "$work/game.out" | cmp -s - "$work/going-on.expected" ||
    fail "the narration going on: $(diff "$work/going-on.expected" <(sed -n '/^Going on with /,$p' "$work/game.out"))"
}
# The headless runner's last screen of a recording that ends waiting.
last_screen_of() { # RECORDING SNAPS
  local status=0
  "$replay" --script "$1" --snapshots "$2" >/dev/null 2>"$work/replay.err" || status=$?
  [ "$status" -eq 3 ] || fail "the replay of $1: status $status: $(cat "$work/replay.err")"
}

echo "kept: a game played into stage 2 and killed"
start
xdotool key space
wait_for "the kept file" 60 has_kept
recording=$(kept)
wait_for "the map" 60 waiting 0
keys space
stage 5 3 3
keys space space space
stage 5
grep -q '^file [0-9a-f]* battle2.gif' "$recording" || fail "stage 2 was not reached"
last_screen_of "$recording" "$work/before"
"$tool" shows "$window" "$work/before/last.png" || fail "the window is not at the kept file's last screen"
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
tail -n 1 "$recording" | grep -q '^screen ' || fail "the kept file's last line: $(tail -n 1 "$recording")"

echo "continue: the same screen, the same file going on"
lines=$(wc -l <"$recording")
start --continue --narrate
wait_for "the screen before the kill" 60 "$tool" shows "$window" "$work/before/last.png"
[ "$(kept)" = "$recording" ] || fail "another file: $(kept)"
said_going_on "$work/before" "$recording" 2
[ "$(head -n 1 "$work/game.out")" = "Going on with the game of $(basename "$recording" | sed 's/^game-[0-9]*-\([0-9][0-9]\)\([0-9][0-9]\).*/\1:\2/'), stage 2." ] ||
  fail "said before the game went on: $(head -n 3 "$work/game.out")"
stage 3
[ "$(wc -l <"$recording")" -gt "$lines" ] || fail "the kept file did not go on"
screens=$(count screen)
xdotool key ctrl+c
wait_for "the break's last key" 60 waiting "$screens"
last_screen_of "$recording" "$work/broken"
"$tool" shows "$window" "$work/broken/last.png" || fail "the window is not at the replay's screen"
xdotool key space
wait_for_exit 60
ended_with 0 "the break"
status=0
"$replay" --script "$recording" >/dev/null 2>"$work/whole.err" || status=$?
[ "$status" -eq 0 ] || fail "the continued game's replay: status $status: $(cat "$work/whole.err")"
[ ! -s "$work/game.err" ] || fail "the game wrote to standard error: $(cat "$work/game.err")"
"$voldram" --games >"$work/games"
grep -q "stage 2, break  $recording\$" "$work/games" || fail "--games: $(cat "$work/games")"

echo "continue: F5 at the title, named in the title bar"
before=$(kept_count)
start
xdotool key space
wait_for "a new kept file" 60 kept_more "$before"
recording=$(kept)
wait_for "the map" 60 waiting 0
keys space
stage 5
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null || true
last_screen_of "$recording" "$work/f5"
start --narrate
wait_for "the offer in the title" 60 title_says 'F5 goes on with the game of .*, stage 1'
wait_for "the title said" 60 prompted
xdotool key F5
wait_for "the screen before the kill" 60 "$tool" shows "$window" "$work/f5/last.png"
said_going_on "$work/f5" "$recording" 1
[ "$(grep -c '^Voldram\. ' "$work/game.out")" -eq 1 ] || fail "the title said again: $(cat "$work/game.out")"
title_says '^Voldram$' || fail "the title after F5: $(xdotool getwindowname "$window")"
stage 3
"$tool" close "$window"
wait_for_exit 60
ended_with 0 "closing the window"

echo "take over: F5 in a replay plays on from the turn on show"
watched=$recording
before=$(kept_count)
start --replay "$watched"
wait_for "the end of the replay" 120 title_says "turn $(grep -c '^screen ' "$watched") of"
title_says 'F5 takes over' || fail "the viewer's status: $(xdotool getwindowname "$window")"
xdotool key F5
wait_for "the title after the take-over" 60 title_says '^Voldram$'
xdotool key 3
wait_for "a new kept file" 60 kept_more "$before"
recording=$(kept)
xdotool key Return
wait_for "the next command" 60 waiting "$(grep -c '^screen ' "$watched")"
head -n "$(grep -c . "$watched")" "$recording" | grep -v '^#' >"$work/taken"
grep -v '^#' "$watched" >"$work/watched"
cmp -s <(head -n "$(wc -l <"$work/watched")" "$work/taken") "$work/watched" ||
  fail "the taken-over file does not begin with the watched recording"
"$tool" close "$window"
wait_for_exit 60

echo "bad input: a damaged kept file is set aside with one line, the older game goes on"
damaged=$kept_dir/game-20990101-000000-1.rec
printf 'format 2 Voldram %s\nfile 0123456789abcdef battle1.gif\nscreen 123\n' "$("$voldram" --version | cut -d' ' -f2)" >"$damaged"
start --continue
wait_for "the title" 60 test -s "$work/game.err"
[ "$(wc -l <"$work/game.err")" -eq 1 ] || fail "not one line: $(cat "$work/game.err")"
grep -q "^voldram: the kept game game-20990101-000000-1.rec cannot go on (it is damaged" "$work/game.err" ||
  fail "the line: $(cat "$work/game.err")"
[ -f "$damaged.set-aside" ] && [ ! -e "$damaged" ] || fail "not set aside: $(ls "$kept_dir")"
wait_for "the note in the title" 60 title_says 'the kept game game-20990101-000000-1.rec cannot go on'
"$tool" close "$window"
wait_for_exit 60

echo "not kept: a folder that cannot be made, a full disk: told once, the game goes on"
for how in folder disk; do
  (
    if [ "$how" = folder ]; then
      : >"$work/a-file"
      export XDG_STATE_HOME=$work/a-file/state
    else
      # A file size limit: writing past it fails as on a full disk, and
      # the program's own answer to it, not the shell's, keeps it going.
      ulimit -f 1
    fi
    exec "$voldram" 2>"$work/game.err"
  ) &
  game_pid=$!
  wait_for "the game's window" 120 find_window
  xdotool key space space
  # Commands until the file outgrows its limit.
  for _ in $(seq 30); do
    [ -s "$work/game.err" ] && break
    xdotool key 4 Return
    sleep 0.5
  done
  wait_for "$how: the line" 60 test -s "$work/game.err"
  [ "$(wc -l <"$work/game.err")" -eq 1 ] || fail "$how: not one line: $(cat "$work/game.err")"
  grep -q '^voldram: this game is not being kept: cannot write in ' "$work/game.err" ||
    fail "$how: $(cat "$work/game.err")"
  xdotool key 5 Return
  sleep 1
  kill -0 "$game_pid" || fail "$how: the game ended"
  "$tool" close "$window"
  wait_for_exit 60
done

echo "two games at once keep two files"
rm -f "$kept_dir"/game-*.rec
start
first=$game_pid
xdotool key --window "$window" space
wait_for "the first file" 60 kept_more 0
first_window=$window
"$voldram" 2>"$work/second.err" &
game_pid=$!
wait_for "the second window" 120 sh -c "xdotool search --onlyvisible --name '^Voldram' | grep -v '^$first_window\$'"
second_window=$(xdotool search --onlyvisible --name '^Voldram' | grep -v "^$first_window\$" | head -1)
xdotool windowactivate --sync "$second_window" key space
wait_for "the second file" 60 kept_more 1
"$tool" close "$second_window"
wait_for_exit 60
game_pid=$first
"$tool" close "$first_window"
wait_for_exit 60

echo "keep test passed"
