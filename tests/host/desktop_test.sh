#!/usr/bin/env bash
# The window program as a desktop program: its options, no display, where it
# finds its pictures, the fatal error's exit status and report line, the
# window's minimum size, F12's screenshot, and an installed copy.
#   desktop_test.sh VOLDRAM VOLDRAM_REPLAY X_WINDOW_TOOL BUILD_DIR
# Waits are polls with generous bounds, so a slow busy machine passes too.
set -euo pipefail

voldram=$(realpath "$1")
replay=$(realpath "$2")
tool=$(realpath "$3")
build=$(realpath "$4")
[ -f "$build/pictures/intro1.gif" ] || { echo "FAIL: no pictures in $build/pictures"; exit 1; }

# Without a display: what opens no window, and that none can be opened.
early=$(mktemp -d)
trap 'rm -rf "$early"' EXIT
early_fail() { echo "FAIL: $*"; exit 1; }
nowhere() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR XDG_CONFIG_HOME="$early/config" \
    VOLDRAM_NO_MESSAGE_BOX=1 "$@"
}

echo "options"
status=0
nowhere "$voldram" --help >"$early/out" 2>"$early/err" || status=$?
[ "$status" -eq 0 ] && [ ! -s "$early/err" ] && head -1 "$early/out" | grep -q '^Usage: voldram' ||
  early_fail "--help: status $status: $(cat "$early/out" "$early/err")"
status=0
nowhere "$voldram" --version >"$early/out" 2>"$early/err" || status=$?
[ "$status" -eq 0 ] && grep -qx 'voldram [0-9][0-9.]*' "$early/out" ||
  early_fail "--version: status $status: $(cat "$early/out" "$early/err")"
# An exit status of 2, not the 1 of a window that cannot open: none was tried.
for bad in "--frobnicate" "--pictures" "--fullscreen=yes" "--record x --replay y"; do
  status=0
  # shellcheck disable=SC2086
  nowhere "$voldram" $bad >"$early/out" 2>"$early/err" || status=$?
  [ "$status" -eq 2 ] && [ ! -s "$early/out" ] && head -1 "$early/err" | grep -q "^voldram: .*${bad%%[= ]*}" ||
    early_fail "$bad: status $status: $(cat "$early/out" "$early/err")"
done

echo "no display"
# A display number that no server holds.
free=990
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
for display in "" ":$free"; do
  status=0
  nowhere ${display:+DISPLAY=$display} timeout 120 "$voldram" 2>"$early/err" || status=$?
  [ "$status" -eq 1 ] || early_fail "no display '$display': status $status: $(cat "$early/err")"
  # That line alone: not the Wayland library's complaint of no session before it.
  [ "$(wc -l <"$early/err")" -eq 1 ] &&
    grep -q '^voldram: cannot open a window: no display found (DISPLAY .*WAYLAND_DISPLAY' "$early/err" ||
    early_fail "no display '$display': $(cat "$early/err")"
done

source "$(dirname "$0")/x_session.sh"
window_state() { look; }
trap 'cleanup; rm -rf "$early"' EXIT

# The title screen as the headless runner shows it.
(cd "$build/pictures" && "$replay" --script <(echo "snap title") --snapshots "$work/snaps" >/dev/null) || true
[ -f "$work/snaps/title.png" ] || fail "the headless runner made no title snapshot"
shows_title() { "$tool" shows "$window" "$work/snaps/title.png"; }

# Starts the program, from the folder given first, and waits for its title screen.
start_at_title() {
  local folder=$1 err=$2
  shift 2
  (cd "$folder" && exec "$@" 2>"$err") &
  game_pid=$!
  wait_for "the window" 120 find_window
  wait_for "the title screen" 60 shows_title
}
close_window() {
  "$tool" close "$window"
  wait_for_exit 60
  ended_with 0 "closing the window"
}
quiet() { [ ! -s "$1" ] || fail "$(basename "$1" .err) wrote to standard error: $(head -c 4000 "$1")"; }

echo "the pictures beside the executable, from another folder; minimum size; F12"
mkdir "$work/elsewhere" "$work/shots"
XDG_PICTURES_DIR="$work/shots" start_at_title "$work/elsewhere" "$work/beside.err" "$voldram"
[ "$("$tool" hints "$window")" = "640 480" ] || fail "minimum size hints: $("$tool" hints "$window")"
xdotool windowsize "$window" 300 200
smallest() { read -r w h _ < <(look) && [ "$w" -ge 640 ] && [ "$h" -ge 480 ]; }
wait_for "the window to keep its minimum size" 30 smallest
xdotool key F12
# The line comes once the file is written.
wait_for "the screenshot's line" 60 grep -q "^voldram: screenshot saved to " "$work/beside.err"
shot=$(compgen -G "$work/shots/voldram-*.png" | head -1) || fail "no screenshot in $work/shots"
grep -qx "voldram: screenshot saved to $shot" "$work/beside.err" || fail "the line: $(cat "$work/beside.err")"
# The title says it for a few seconds, then is the game's again.
title_is() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }
title_is "Voldram - screenshot saved to $shot" || fail "the title after F12: $(xdotool getwindowname "$window")"
wait_for "the title back" 60 title_is Voldram
# PNG signature, then IHDR's width and height: 1280×960.
[ "$(od -An -tx1 -N24 "$shot" | tr -d ' \n')" = "89504e470d0a1a0a0000000d4948445200000500000003c0" ] ||
  fail "the screenshot is not a 1280x960 PNG"
shows_title || fail "F12 reached the game"
close_window
[ "$(wc -l <"$work/beside.err")" -eq 1 ] || fail "more than the screenshot's line: $(cat "$work/beside.err")"

echo "--record over a file there already: a new name beside it, said; dropped onto the program, it plays"
echo "keep me" >"$work/game.rec"
start_at_title "$work/elsewhere" "$work/record.err" "$voldram" --record "$work/game.rec"
grep -qx "voldram: $work/game.rec is there already: recording to $work/game-2.rec" "$work/record.err" ||
  fail "the new name's line: $(cat "$work/record.err")"
[ "$(cat "$work/game.rec")" = "keep me" ] || fail "the file there was written over"
xdotool key a
wait_for "the key in the new recording" 60 grep -q "^key " "$work/game-2.rec"
close_window
# As a file manager passes a dropped file: the only argument.
(cd "$work/elsewhere" && exec "$voldram" "$work/game-2.rec" 2>"$work/dropped.err") &
game_pid=$!
wait_for "the dropped recording's replay" 120 find_window
replaying() { xdotool getwindowname "$window" | grep -q '^Voldram - replay (F5 takes over), turn [0-9]* of [0-9]*'; }
wait_for "the replay's title" 60 replaying
xdotool key Escape
wait_for_exit 60
ended_with 0 "Esc in the dropped recording's replay"
quiet "$work/dropped.err"

echo "a damaged picture: the fatal error report, status 1, the file named"
mkdir "$work/damaged"
head -c "$(($(stat -c %s "$build/pictures/intro1.gif") / 2))" "$build/pictures/intro1.gif" >"$work/damaged/intro1.gif"
(cd "$work/elsewhere" && exec "$voldram" --pictures "$work/damaged" 2>"$work/damaged.err") &
game_pid=$!
wait_for "the window" 120 find_window
# Keys typed before the report's last key are dropped: press until one ends it.
press_until_ended() {
  if kill -0 "$game_pid" 2>/dev/null; then
    xdotool key a
    sleep 0.5
    return 1
  fi
}
wait_for "the end after the report" 120 press_until_ended
ended_with 1 "the fatal error report"
[ "$(cat "$work/damaged.err")" = "voldram: intro1.gif: Illegal function call (error 5)" ] ||
  fail "the report line: $(cat "$work/damaged.err")"

echo "without a terminal: message boxes name the file and the reason"
# The program's own boxes, with no program in PATH to draw one: read back
# off their pixels, and closed with Enter.
mkdir "$work/no-programs"
with_boxes=(env -u VOLDRAM_NO_MESSAGE_BOX PATH="$work/no-programs")
squashed() { tr -d ' \n'; }
box=""
box_shown() { # TITLE
  box=$(xdotool search --onlyvisible --name "^$1\$" | head -1) && [ -n "$box" ]
}
box_says() { # TITLE TEXT
  box_shown "$1" &&
    [ "$("$tool" box "$box" | squashed)" = "$("$tool" reads-as "$2" | squashed)" ]
}
box_text() { "$tool" box "$box" 2>&1; }
close_box() {
  xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
  xdotool key Return
}

(cd "$work/elsewhere" && exec "${with_boxes[@]}" "$voldram" --pictures "$work/damaged" 2>"$work/box.err") &
game_pid=$!
wait_for "the window" 120 find_window
press_until_box() {
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended with no box: $(cat "$work/box.err")"
  box_shown "Voldram stopped" && return 0
  xdotool key a
  sleep 0.5
  return 1
}
wait_for "the box after the report" 120 press_until_box
wait_for "the box's text after the report" 60 box_says "Voldram stopped" "intro1.gif: Illegal function call (error 5)

The picture intro1.gif is damaged, or is not one of the game's. Unpack or install the game again (or put the picture pack right, if one is in use), or run voldram --check-pictures FOLDER to see which of a folder's pictures the game can read."
kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its box was closed"
[ "$(cat "$work/box.err")" = "voldram: intro1.gif: Illegal function call (error 5)" ] ||
  fail "the line beside the box: $(cat "$work/box.err")"
close_box
wait_for_exit 60
ended_with 1 "the box after the fatal error report"

mkdir "$work/empty"
(cd "$work/elsewhere" && exec "${with_boxes[@]}" "$voldram" --pictures "$work/empty" 2>"$work/nopictures.err") &
game_pid=$!
wait_for "the box on missing pictures" 60 box_says "Voldram: no pictures" "no pictures: intro1.gif is in none of $work/empty

Install the game again, or start it with --pictures FOLDER, a folder that holds intro1.gif and the other pictures."
close_box
wait_for "the window after the box" 120 find_window
wait_for "the missing pictures' line" 60 grep -qx "voldram: no pictures: intro1.gif is in none of $work/empty" "$work/nopictures.err"
grep -qx "voldram: Install the game again, or start it with --pictures FOLDER, .*" "$work/nopictures.err" ||
  fail "what to do without pictures: $(cat "$work/nopictures.err")"
close_window

echo "from a terminal: standard error alone"
if command -v script >/dev/null; then
  (cd "$work/elsewhere" && exec "${with_boxes[@]}" "$(command -v script)" -qec "'$voldram' --pictures '$work/empty'" /dev/null >"$work/tty.out") &
  game_pid=$!
  wait_for "the window from a terminal" 120 find_window
  ! box_shown "Voldram: no pictures" || fail "a box from a terminal: $(box_text)"
  close_window
  grep -q "voldram: no pictures: intro1.gif is in none of" "$work/tty.out" || fail "the terminal's line: $(cat "$work/tty.out")"
fi

echo "reduced flashing: the first start's warning, F9, kept in the settings file"
fresh=$work/fresh-config
settings=$fresh/voldram/settings.ini
(cd "$work/elsewhere" && XDG_CONFIG_HOME=$fresh exec "${with_boxes[@]}" "$voldram" 2>"$work/first.err") &
game_pid=$!
wait_for "the flashing warning's box" 120 box_says "Voldram: flashing" \
  "The final stage flashes the whole screen in bright colours. Press F9 in the game to reduce flashing."
[ ! -e "$settings" ] || ! grep -q "flashing-warning-shown=yes" "$settings" ||
  fail "the warning was kept as given while its box was open"
close_box
wait_for "the warning kept as given once its box closed" 60 grep -qx "flashing-warning-shown=yes" "$settings"
find_warned() {
  window=$(xdotool search --onlyvisible --name '^Voldram - flashing ahead: F9 reduces it$' | head -1) &&
    [ -n "$window" ]
}
wait_for "the warning in the title" 120 find_warned
wait_for "the title screen" 60 shows_title
xdotool key F9
wait_for "F9's note in the title" 60 title_is "Voldram - reduced flashing on (F9)"
grep -qx "reduced-flashing=yes" "$settings" || fail "F9 was not kept: $(cat "$settings")"
shows_title || fail "F9 reached the game"
close_window
quiet "$work/first.err"
# Started again: no warning, reduced flashing on, so F9 turns it off; a
# recording made meanwhile says it was made with reduced flashing.
(cd "$work/elsewhere" && XDG_CONFIG_HOME=$fresh exec "${with_boxes[@]}" "$voldram" --record "$work/calm.rec" \
  2>"$work/again.err") &
game_pid=$!
wait_for "the window" 120 find_window
! box_shown "Voldram: flashing" || fail "the warning again: $(box_text)"
head -1 "$work/calm.rec" | grep -q '^# Voldram .* recording, made .*, with reduced flashing$' ||
  fail "the calm recording's heading: $(head -1 "$work/calm.rec")"
xdotool key F9
wait_for "F9's second note" 60 title_is "Voldram - reduced flashing off (F9)"
grep -qx "reduced-flashing=no" "$settings" || fail "F9 off was not kept: $(cat "$settings")"
close_window
quiet "$work/again.err"

echo "installed to a prefix given at install time, then moved"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install: $(cat "$work/install.log")"
[ -x "$work/prefix/bin/voldram" ] || fail "no bin/voldram: $(find "$work/prefix")"
[ ! -e "$work/prefix/bin/voldram-replay" ] || fail "the headless runner was installed"
grep -qx 'Exec=voldram %f' "$work/prefix/share/applications/org.voldram.Voldram.desktop" || fail "the desktop entry's Exec"
# A recording is of the type the desktop entry opens, by its name and by its first line.
mkdir -p "$work/mime"
cp -r "$work/prefix/share/mime/packages" "$work/mime/"
update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database"
grep -qx 'MimeType=application/x-voldram-recording;' "$work/prefix/share/applications/org.voldram.Voldram.desktop" ||
  fail "the desktop entry's MimeType"
grep -q '^application/x-voldram-recording:\*\.rec$' "$work/mime/globs" || fail "the recordings' glob: $(cat "$work/mime/globs")"
start_at_title "$work/elsewhere" "$work/installed.err" "$work/prefix/bin/voldram"
close_window
mv "$work/prefix" "$work/moved"
start_at_title "$work/elsewhere" "$work/moved.err" "$work/moved/bin/voldram"
close_window
quiet "$work/installed.err"
quiet "$work/moved.err"

echo "desktop test passed"
