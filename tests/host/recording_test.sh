#!/usr/bin/env bash
# A game recorded in the window and replayed: played with real key events on
# a virtual X display into the final stage (the enemy's moves drawn from the
# real clock), then replayed by the headless runner and in the window, which
# must reach the very screen the window showed; a recording with one key
# changed must stop at the first wait after it, naming the line.
#   recording_test.sh VOLDRAM VOLDRAM_REPLAY X_WINDOW_TOOL PICTURES
set -euo pipefail

voldram=$(realpath "$1")
replay=$(realpath "$2")
tool=$(realpath "$3")
pictures=$(realpath "$4")
source "$(dirname "$0")/x_session.sh"
whole=$(realpath "$(dirname "$0")/../fuzz/corpus/script/whole_campaign")
window_state() { look; }

need_pictures "$pictures"
cd "$pictures"
recording=$work/game.rec

count() { grep -c "^$1" "$recording" || true; }
# The game waits for a key, a new wait since `screens` of them, with at
# least `timeouts` limited waits run out.
waiting() { # screens timeouts
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
  [ "$(count screen)" -gt "$1" ] && [ "$(count timeout)" -ge "$2" ] &&
    tail -n 1 "$recording" | grep -q '^screen '
}
# Each key once the game waits for it, so that the game's path is the one
# planned whatever the machine's speed.
keys() {
  local key
  for key in "$@"; do
    local screens
    screens=$(count screen)
    xdotool key "$key"
    wait_for "the game to wait again after $key" 120 waiting "$screens" 0
  done
}

echo "record: a game through the window into the final stage"
"$voldram" --record "$recording" 2>"$work/game.err" &
game_pid=$!
wait_for "the game's window" 120 find_window
wait_for "the title screen" 60 waiting 0 0
head -n 1 "$recording" | grep -q '^# Voldram [0-9.]* recording, made [0-9-]* [0-9:]*$' ||
  fail "the recording's first line: $(head -n 1 "$recording")"
# Stages 1 to 3 by their quickest commands: combo, then specials.
stage() { local c; for c in "$@"; do keys "$c" Return; done; }
keys space space
stage 5 3 3
keys space space space
stage 5 3 3
keys space space
stage 5 3 3 4 4
keys space space space
grep -q '^# picture endbatt.gif' "$recording" || fail "the final stage was not reached"
# One turn of the final stage: the scene, the enemy's drawn move and three
# one-second waits, then the next command line.
screens=$(count screen)
keys 3
xdotool key Return
wait_for "the final stage's next command line" 180 waiting "$((screens + 4))" 3
grep -q '^# enemy choice' "$recording" || fail "no enemy move in the recording"
[ "$(count clock)" -ge 9 ] || fail "not every enemy move read the clock: $(count clock)"

echo "replay: the headless runner reaches the window's screen"
status=0
"$replay" --script "$recording" --snapshots "$work/snaps" --trace >"$work/trace" \
  2>"$work/replay.err" || status=$?
[ "$status" -eq 3 ] || fail "the replay's exit status $status, not 3: $(cat "$work/replay.err")"
[ "$(tail -n 1 "$work/trace")" = "script ended" ] || fail "the replay's end: $(tail -n 3 "$work/trace")"
[ "$(cat "$work/replay.err")" = "voldram-replay: the script ends here, with the game waiting for a key" ] ||
  fail "the replay's line on standard error: $(cat "$work/replay.err")"
head -n 3 "$recording" | grep -q '^format 2 Voldram [0-9.]*$' || fail "no format line: $(head -n 3 "$recording")"
"$tool" shows "$window" "$work/snaps/last.png" || fail "the replay's last screen is not the window's"
grep '^picture ' "$work/trace" >"$work/replayed" || true
sed -n 's/^# \(picture .*\)/\1/p' "$recording" >"$work/played"
[ "$(wc -l <"$work/played")" -gt 40 ] || fail "too few pictures recorded: $(wc -l <"$work/played")"
diff "$work/played" "$work/replayed" >"$work/pictures.diff" ||
  fail "the replay showed other pictures: $(head -n 20 "$work/pictures.diff")"

"$tool" close "$window"
wait_for_exit 60
ended_with 0 "closing the recording window"
[ ! -s "$work/game.err" ] || fail "the recording game wrote to standard error: $(cat "$work/game.err")"

echo "replay: one key changed stops at the next wait, naming its line"
# Stage 1's combo becomes a cannon special: the command line's echo differs.
changed=$(grep -n -m 1 '^key 5$' "$recording" | cut -d: -f1)
sed "${changed}s/.*/key 4/" "$recording" >"$work/changed.rec"
next_screen=$(awk -v from="$changed" 'NR > from && /^screen / { print NR; exit }' "$recording")
status=0
"$replay" --script "$work/changed.rec" >/dev/null 2>"$work/changed.err" || status=$?
[ "$status" -eq 3 ] || fail "the changed recording's exit status $status, not 3"
[ "$(wc -l <"$work/changed.err")" -eq 1 ] || fail "not one line: $(cat "$work/changed.err")"
grep -q "^voldram-replay: line $next_screen: \"screen [0-9a-f]*\": the screen differs" "$work/changed.err" ||
  fail "line $next_screen not named: $(cat "$work/changed.err")"

echo "replay: other pictures, a missing one or a newer format stop with one line; an old recording plays"
# One byte after the end of a picture: nothing shown differs, the file does.
mkdir "$work/other"
cp ./*.gif "$work/other/"
printf 'x' >>"$work/other/map2.gif"
one_line() { # NAME EXPECTED_PATTERN SCRIPT [FOLDER]
  local status=0
  (cd "${4:-.}" && "$replay" --script "$3" >/dev/null 2>"$work/$1.err") || status=$?
  [ "$status" -eq 3 ] || fail "$1: exit status $status, not 3: $(cat "$work/$1.err")"
  [ "$(wc -l <"$work/$1.err")" -eq 1 ] || fail "$1: not one line: $(cat "$work/$1.err")"
  grep -q "$2" "$work/$1.err" || fail "$1: $(cat "$work/$1.err")"
}
one_line other 'file [0-9a-f]* map2.gif": "map2.gif" is not the recording.s picture' "$recording" "$work/other"
rm "$work/other/map2.gif"
one_line missing '"map2.gif" is missing here' "$recording" "$work/other"
sed 's/^format 2 .*/format 9 Voldram 9.0/' "$recording" >"$work/newer.rec"
one_line newer 'format 9, newer than this program plays (2): it was made by Voldram 9.0' "$work/newer.rec"
grep -v '^format \|^file ' "$recording" >"$work/old.rec"
status=0
"$replay" --script "$work/old.rec" --snapshots "$work/old-snaps" >/dev/null 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "the old recording's exit status $status, not 3"
cmp -s "$work/old-snaps/last.png" "$work/snaps/last.png" || fail "the old recording ends elsewhere"
status=0
"$voldram" --replay "$work/newer.rec" 2>"$work/window-newer.err" || status=$?
[ "$status" -eq 3 ] || fail "the window's exit status $status for a newer format, not 3"
grep -q "^voldram: .*format 9, newer" "$work/window-newer.err" || fail "window: $(cat "$work/window-newer.err")"

echo "replay in the window: the same last screen, the viewer's keys ignored, Esc; narrated"
"$voldram" --narrate --replay "$recording" >"$work/narration" 2>"$work/window-replay.err" &
game_pid=$!
wait_for "the replay's window" 120 find_window
xdotool key 9 Return 1 Return
wait_for "the replay's last screen" 300 "$tool" shows "$window" "$work/snaps/last.png"
# F2, the window's own key: the last screen, a battle's command line, said
# again in full, the menu and the whole instruction with it.
instructions() { [ "$(grep -c '^Type a command from 1 to 6 and press Enter.$' "$work/narration")" -eq "$1" ]; }
wait_for "the first instruction" 60 instructions 1
xdotool key F2
wait_for "F2's whole screen again" 60 instructions 2
xdotool key Escape
wait_for_exit 60
ended_with 0 "Esc in a replay"
[ "$(grep -c '^Chose command:$' "$work/narration")" -eq 2 ] || fail "F2 did not say the menu again"
# Each picture's line once as it is shown, then the text written over it.
narrated() { grep -qxF -- "$1" "$work/narration" || fail "not narrated: '$1': $(head -n 30 "$work/narration")"; }
narrated "Map. Stage 1: the desert outpost."
narrated "Press any key."
narrated "Chose command:"
narrated "Type a command from 1 to 6 and press Enter."
narrated "Battle, final stage: the fortress at night."
[ "$(grep -c '^Battle, stage 1' "$work/narration")" -eq "$(grep -c '^# picture battle1.gif' "$recording")" ] ||
  fail "stage 1's battle picture not said once each time it was shown"
# The command line as typed: stage 1's first command, after the blanks
# that left the title and the map.
grep -qx ' *5' "$work/narration" || fail "the typed command is not narrated"
[ ! -s "$work/window-replay.err" ] || fail "the replay wrote to standard error: $(cat "$work/window-replay.err")"

echo "replay in the window at the fastest speed: every line narrated"
# A whole campaign, sped up to as fast as the machine can at once: pauses
# pass unseen there, so every line must be said before its screen goes.
"$voldram" --narrate --replay "$whole" >"$work/fast" 2>"$work/fast.err" &
game_pid=$!
wait_for "the fast replay's window" 120 find_window
xdotool key plus plus plus plus
wait_for_exit 300
ended_with 0 "the whole campaign's fast replay"
said() { grep -c -- "$1" "$work/fast" || true; }
shown() { grep -c "^# picture $1" "$whole" || true; }
# Each scene of the stages' commands and of the enemy's answers, pictures
# and the final stage's drawn scenes alike, once each: every enemy's move,
# and every command from 1 to 5 (none of the recording's is refused).
[ "$(said '^Enemy \(attack\|special\)')" -eq "$(grep -c '^# enemy choice' "$whole")" ] ||
  fail "enemy lines said $(said '^Enemy \(attack\|special\)') times: $(head -n 60 "$work/fast")"
scenes='^\(Tank\|Cannon\|Combo\) \(attack\|special\)\(:\| in\)'  # not the menu's rows
[ "$(said "$scenes")" -eq "$(grep -c '^# command [1-5]$' "$whole")" ] ||
  fail "command lines said $(said "$scenes") times: $(head -n 60 "$work/fast")"
# Line for line what the headless runner says up to the last wait.
last_wait=$(grep -n '^screen ' "$whole" | tail -n 1 | cut -d: -f1)
awk -v at="$last_wait" 'NR == at { print "snap end" } { print }' "$whole" >"$work/whole-end.rec"
"$replay" --script "$work/whole-end.rec" --snapshots "$work/whole-end" >/dev/null 2>&1 || true
[ -s "$work/whole-end/end.news.txt" ] || fail "the runner said nothing of the whole campaign"
head -n "$(wc -l <"$work/whole-end/end.news.txt")" "$work/fast" | cmp -s - "$work/whole-end/end.news.txt" ||
  fail "the fast replay's narration is not the runner's: $(head -n "$(wc -l <"$work/whole-end/end.news.txt")" "$work/fast" | diff - "$work/whole-end/end.news.txt" | head -n 20)"
[ "$(said '^Battle, stage 1')" -eq "$(shown battle1.gif)" ] || fail "stage 1's battle screens"
# The turn's change in one line, the menu in full once, the short prompt after.
grep -q '^The armoured car loses [0-9]* hit points' "$work/fast" || fail "no turn's change said"
[ "$(said '^Chose command:$')" -eq 1 ] || fail "the menu said $(said '^Chose command:$') times, not once"
[ "$(said '^Type a command from 1 to 6 and press Enter.$')" -eq 1 ] || fail "the whole instruction not once"
[ "$(said '^Command 1 to 6, then Enter.$')" -gt 10 ] || fail "the short prompt"
grep -A1 -x 'Victory.' "$work/fast" | grep -qx 'Press any key.' || fail "the victory's wait is not said"
[ ! -s "$work/fast.err" ] || fail "the fast replay wrote to standard error: $(cat "$work/fast.err")"

echo "replay in the window: the viewer's pause, speed and turns show the headless runner's screens"
# The headless runner's screens at the second and the third wait.
awk '/^screen / { n++; if (n == 2) print "snap t2"; if (n == 3) print "snap t3" } { print }' \
  "$recording" >"$work/marked.rec"
"$replay" --script "$work/marked.rec" --snapshots "$work/marks" >/dev/null 2>&1 || true
title_says() { xdotool getwindowname "$window" | grep -q -- "$1"; }
turn_to() { # TURN: by Left or Right, one turn at a time
  local now
  now=$(xdotool getwindowname "$window" | sed -n 's/.* turn \([0-9]*\) of .*/\1/p')
  while [ "$now" -ne "$1" ]; do
    if [ "$now" -gt "$1" ]; then xdotool key Left; now=$((now - 1)); else xdotool key Right; now=$((now + 1)); fi
    wait_for "turn $now in the title" 60 title_says " turn $now of "
  done
}
"$voldram" --replay "$recording" 2>"$work/viewer.err" &
game_pid=$!
wait_for "the viewer's window" 120 find_window
xdotool key space
wait_for "the pause in the title" 60 title_says ', 1x, paused$'
# Paused between two waits, the next turn is a wait itself.
paused_at=$(xdotool getwindowname "$window" | sed -n 's/.* turn \([0-9]*\) of .*/\1/p')
xdotool key Right
wait_for "turn $((paused_at + 1)) in the title" 60 title_says " turn $((paused_at + 1)) of "
turn_to 3
wait_for "the third wait's screen" 60 "$tool" shows "$window" "$work/marks/t3.png"
turn_to 2
wait_for "the second wait's screen, played again from the start" 60 "$tool" shows "$window" "$work/marks/t2.png"
turn_to 3
wait_for "the third wait's screen again" 60 "$tool" shows "$window" "$work/marks/t3.png"
xdotool key plus plus
wait_for "4x in the title" 60 title_says ', 4x, paused$'
# Over the picture too: a full screen has no title.
note_is() { [ "$("$tool" note "$window" | tr -d ' \n')" = "$(printf '%s' "$1" | tr -d ' ')" ]; }
wait_for "4x over the picture" 60 note_is "$(xdotool getwindowname "$window" | sed 's/^Voldram - //')"
xdotool key space
wait_for "the last screen at 4x" 300 "$tool" shows "$window" "$work/snaps/last.png"
title_says ', 4x$' || fail "the title at the end: $(xdotool getwindowname "$window")"
xdotool key Escape
wait_for_exit 60
ended_with 0 "Esc in the viewer"
[ ! -s "$work/viewer.err" ] || fail "the viewer wrote to standard error: $(cat "$work/viewer.err")"

echo "replay in the window: a changed recording stops with status 3"
"$voldram" --replay "$work/changed.rec" 2>"$work/window-changed.err" &
game_pid=$!
wait_for_exit 300
ended_with 3 "the changed recording in the window"
grep -q "^voldram: line $next_screen: \"screen " "$work/window-changed.err" ||
  fail "the window's replay did not name line $next_screen: $(cat "$work/window-changed.err")"

echo "record: a lost game to its end, replayed by the headless runner to the same end"
recording=$work/lost.rec
"$voldram" --record "$recording" 2>"$work/lost-game.err" &
game_pid=$!
wait_for "the lost game's window" 120 find_window
wait_for "the title screen" 60 waiting 0 0
keys space space
# Command 1 seven times: the enemy's moves take the tank down.
for _ in 1 2 3 4 5 6 7; do keys 1 Return; done
grep -q '^# picture lose1.gif' "$recording" || fail "the game was not lost: $(tail -n 5 "$recording")"
xdotool key space
wait_for_exit 60
ended_with 0 "the lost game's last key"
status=0
"$replay" --script "$recording" >/dev/null 2>"$work/lost-replay.err" || status=$?
[ "$status" -eq 0 ] || fail "the lost game's replay: status $status: $(cat "$work/lost-replay.err")"
[ ! -s "$work/lost-replay.err" ] || fail "the lost game's replay: $(cat "$work/lost-replay.err")"

echo "recording test passed"
