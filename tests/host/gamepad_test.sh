#!/usr/bin/env bash
# The game in its window played with gamepads only, through SDL's virtual
# joysticks on a virtual X display: the first stage to its victory picture,
# a pad attached before the game and one attached and then pulled out in
# the middle of it, and the break of Back and Start held together. At every
# wait the game must have taken just the keys of the pads' mapping, and the
# window must show the screen the headless runner shows for the recording
# so far; the whole recording must replay headless and in the window.
#   gamepad_test.sh PAD_PROBE VOLDRAM VOLDRAM_REPLAY X_WINDOW_TOOL PICTURES
set -euo pipefail

probe=$(realpath "$1")
voldram=$(realpath "$2")
replay=$(realpath "$3")
tool=$(realpath "$4")
pictures=$(realpath "$5")
source "$(dirname "$0")/x_session.sh"
window_state() { look; }

need_pictures "$pictures"
cd "$pictures"

commands=$work/pad.commands
carried=$work/pad.done
recording=""
sent=0
expected=()

# Gives a pad command to the probe and waits until it is carried out.
pad() {
  echo "$1" >>"$commands"
  sent=$((sent + 1))
  wait_for "the probe to $1" 60 carried_out "$sent"
}
carried_out() {
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
  [ "$(tail -n 1 "$carried" 2>/dev/null)" = "$1" ]
}

# The game waits, having taken `keys` keys in all.
settled() { # keys
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
  local taken
  taken=$(grep -cE '^(key|ahead) ' "$recording" || true)
  [ "$taken" -le "$1" ] || took_expected_keys
  [ "$taken" -eq "$1" ] && tail -n 1 "$recording" | grep -q '^screen '
}

# The window shows the headless runner's screen for the recording so far.
same_screen() { # what was done
  head -n "$(wc -l <"$recording")" "$recording" >"$work/so-far.rec"
  rm -rf "$work/snaps"
  local status=0
  "$replay" --script "$work/so-far.rec" --snapshots "$work/snaps" >/dev/null 2>"$work/replay.err" ||
    status=$?
  [ "$status" -eq 3 ] || fail "the recording so far replays with status $status: $(cat "$work/replay.err")"
  wait_for "the headless runner's screen after $1" 60 "$tool" shows "$window" "$work/snaps/last.png"
}

# Pad commands, then the keys they must type; the game takes them and waits.
act() { # "KEYS" COMMAND...
  local keys=$1 command
  shift
  for command in "$@"; do pad "$command"; done
  local k
  for k in $keys; do expected+=("$k"); done
  wait_for "the game to take \"$keys\" after: $*" 120 settled "${#expected[@]}"
  same_screen "$*"
}
# A button pressed and let go.
click() { act "$1" "press $2 $3" "release $2 $3"; }

# The keys the game took are the ones the mapping gives, in order.
took_expected_keys() {
  grep -E '^(key|ahead) ' "$recording" | cut -d' ' -f2- >"$work/taken"
  printf '%s\n' "${expected[@]}" >"$work/expected"
  diff "$work/expected" "$work/taken" >"$work/keys.diff" ||
    fail "the game took other keys than the pads' (expected, taken): $(cat "$work/keys.diff")"
}

start_game() { # RECORDING [NOTE]: the game, with the commands given so far carried out first
  recording=$1
  local held=()
  [ $# -lt 2 ] || held=("$2" "$work/answered")
  "$probe" "$recording" "$commands" "$carried" "${held[@]}" 2>"$work/game.err" &
  game_pid=$!
  wait_for "the game's window" 120 find_window
  wait_for "the pads attached before the game" 60 carried_out "$sent"
  wait_for "the title screen" 60 settled 0
  same_screen "the start"
}

echo "a first stage to its victory picture, with gamepads only"
: >"$commands"
echo "attach one controller" >>"$commands"
sent=1
start_game "$work/stage.rec"
click Shift one a                                    # the title: any button goes on
click Shift one x                                    # the first map
# Turn 1: the stick up to 6, the D-pad up to 5, Start: the combo.
act "Esc 6" "stick one -32768"
act "" "stick one 0"
click "Esc 5" one dpup
click "Enter" one start
# Turn 2: a pad of no known layout, plugged in now: its hat steps, its
# first button is Enter: the tank special.
act "" "attach two joystick"
act "Esc 1" "hat two 4"
act "" "hat two 0"
click "Esc 6" one dpup                               # both pads on the one line
click "Esc" two 1                                    # the second button clears it
act "Esc 1" "hat two 4"
act "" "hat two 0"
act "Esc 2" "hat two 4"
act "" "hat two 0"
act "Esc 3" "hat two 4"
act "" "hat two 0"
click "Enter" two 0
# Turn 3: the first pad pulled out while it holds Start, the keyboard and
# the other pad go on: the tank special again brings the victory.
act "Esc 1" "press one dpdown"
act "" "press one start"
act "" "detach one"
xdotool key BackSpace 3
expected+=(Backspace 3)
wait_for "the game to take the keyboard's Backspace and 3" 60 settled "${#expected[@]}"
same_screen "the keyboard's Backspace and 3"
click "Enter" two 0                                  # the line is the keyboard's now
grep -q '^# picture win1.gif' "$recording" || fail "the victory picture was not reached"
took_expected_keys
"$tool" close "$window"
wait_for_exit 60
ended_with 0 "closing the window"
[ ! -s "$work/game.err" ] || fail "the game wrote to standard error: $(cat "$work/game.err")"
rm -rf "$work/snaps"
status=0
"$replay" --script "$recording" --snapshots "$work/snaps" >/dev/null 2>"$work/replay.err" || status=$?
[ "$status" -eq 3 ] || fail "the whole recording replays with status $status: $(cat "$work/replay.err")"
echo "the stage's recording replayed in the window"
"$voldram" --replay "$recording" 2>"$work/window-replay.err" &
game_pid=$!
wait_for "the replay's window" 120 find_window
wait_for "the replay's last screen" 300 "$tool" shows "$window" "$work/snaps/last.png"
xdotool key Escape
wait_for_exit 60
ended_with 0 "Esc in the replay"
[ ! -s "$work/window-replay.err" ] || fail "the replay wrote to standard error: $(cat "$work/window-replay.err")"

echo "the break: Back and Start held together, never one alone; a pad answers a held note"
: >"$commands"
: >"$carried"
echo "attach one controller" >>"$commands"
sent=1
expected=()
start_game "$work/break.rec" "A note held until the player answers it."
[ ! -e "$work/answered" ] || fail "the held note was answered before any press"
click Shift one back                                 # Back alone goes on
wait_for "the pad's press to answer the held note" 60 test -e "$work/answered"
click Shift one start                                # and so does Start
click "Esc 1" one dpdown
act "" "press one back"
act "Ctrl+C" "press one start"
grep -q '^screen ' "$recording"
act "" "release one start" "release one back"
took_expected_keys
pad "press one a"
wait_for_exit 60
ended_with 0 "the break"
[ ! -s "$work/game.err" ] || fail "the game wrote to standard error: $(cat "$work/game.err")"

echo "gamepad test passed"
