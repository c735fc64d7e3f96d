#!/usr/bin/env bash
# The Windows build under Wine: its unit tests, then voldram.exe from the
# unpacked zip in a window on a virtual X display, driven by xdotool and
# compared with the headless runner's snapshots for the same keys.
#   wine_test.sh GAME_BUILD UNPACKED_ZIP NATIVE_BUILD
# GAME_BUILD holds the cross-built test programs, NATIVE_BUILD voldram-replay,
# x_window_tool and the pictures. Wine keeps its state in GAME_BUILD/../wine.
# Waits are polls with generous bounds, so a slow busy machine passes too.
set -eEuo pipefail
# A step that fails outside `fail` says where, not only the status.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND (status $?)"' ERR

game_build=$(realpath "$1")
unpacked=$(realpath "$2")
native=$(realpath "$3")
replay=$native/voldram-replay
tool=$native/tests/host/x_window_tool
random_seconds=${VOLDRAM_RANDOM_SECONDS:-60}

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
for needed in "$wine" "$wineserver" "$replay" "$tool"; do
  command -v "$needed" >/dev/null || { echo "FAIL: $needed is missing"; exit 1; }
done

# A prefix of the build's own, made once and kept, and quiet: no debug lines,
# no offer to install .NET or a browser, no sound driver (the machine has no
# sound card, and Wine's would complain on standard error).
export WINEPREFIX
WINEPREFIX=$(realpath -m "$game_build/../wine")
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv="

source "$(dirname "$0")/../../tests/host/x_session.sh"
trap '"$wineserver" -k 2>/dev/null || true; cleanup' EXIT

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

# No kept game of an earlier run offers itself at the title.
rm -rf "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/voldram"

echo "unit tests under Wine"
for t in platform picture game; do
  (cd "$game_build/tests/$t" && "$wine" "./test_$t.exe" --gtest_brief=1 >"$work/test_$t.out" 2>&1) ||
    fail "test_$t.exe: $(tail -40 "$work/test_$t.out")"
  tail -3 "$work/test_$t.out"
done

echo "the picture checker under Wine: the zip's pictures, and a copy cut short"
mkdir "$work/cut"
cp "$unpacked"/pictures/*.gif "$work/cut/"
head -c 5000 "$unpacked/pictures/battle3.gif" >"$work/cut/battle3.gif"
for folder in "$unpacked/pictures" "$work/cut"; do
  status=0
  (cd "$(dirname "$folder")" && "$wine" "$unpacked/voldram.exe" --check-pictures "$(basename "$folder")" \
    >"$work/check.out" 2>"$work/check.err") || status=$?
  summary=$(tail -1 "$work/check.out" | tr -d '\r')
  case "$folder:$status:$summary" in
    "$unpacked/pictures:0:pictures: of the 35 pictures, all read well; the game can be played through with them") ;;
    "$work/cut:1:cut: "*"the game cannot be played through: battle3.gif ends it") ;;
    *) fail "--check-pictures $folder: status $status: $(cat "$work/check.out" "$work/check.err")" ;;
  esac
done

window_state() { "$tool" look "$window"; }
shows() { "$tool" shows "$window" "$work/snaps/$1.png"; }

start_game() { # FOLDER: the current directory to start in
  (cd "$1" && exec "$wine" "$unpacked/voldram.exe") 2>>"$work/game.err" &
  game_pid=$!
  wait_for "the game's window" 180 find_window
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

# A first start, whatever the kept prefix saw before: the flashing warning
# over the picture until a key, which the game does not get.
rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/voldram/settings.ini
start_game "$pictures"
# The title may already carry the warning too, on a slow machine.
case "$(xdotool getwindowname "$window")" in
  Voldram | "Voldram - flashing ahead"*) ;;
  *) fail "the window's title: $(xdotool getwindowname "$window")" ;;
esac
wait_for "the title screen, the 0x1A byte read as it is" 120 shows title
# The note read back through the window's font, against the text as that
# font reads back (Cyrillic А as Latin A), blanks and breaks left out.
note_says() { [ "$("$tool" note "$window" | tr -d ' \n')" = "$("$tool" reads-as "$1" | tr -d ' \n')" ]; }
wait_for "the flashing warning over the picture" 60 note_says \
  "Flashing ahead: the final stage flashes the whole screen in bright colours. F9 reduces flashing. Press a key to go on."
xdotool key a
wait_for "the warning answered" 60 note_says ""
shows title || fail "the key that answered the warning reached the game"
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

echo "game: unpacked into a folder named in another script, started from elsewhere"
# Double-clicked, the program starts in its own folder; from a shortcut or a
# command line, anywhere: it finds the pictures beside itself either way.
unpacked_here="$work/Игра Voldram"
cp -r "$unpacked" "$unpacked_here"
(cd "$unpacked_here/pictures" && "$replay" --script <(echo "snap zip_title") --snapshots "$work/snaps" \
  >/dev/null) || true
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && exec "$wine" "$unpacked_here/voldram.exe") 2>>"$work/game.err" &
game_pid=$!
wait_for "the game's window" 180 find_window
wait_for "the title screen from the pictures beside the program" 120 shows zip_title
"$tool" close "$window"
wait_for_exit 60
ended_with 0 "closing the window"

echo "game: recorded by voldram.exe to a file named in another script, replayed as it was played"
recording="$unpacked_here/Запись игры.rec"
screens() { grep -c '^screen ' "$recording" 2>/dev/null || true; }
waiting_after() { # SCREENS: a new wait for a key since
  kill -0 "$game_pid" 2>/dev/null || fail "the recording game ended: $(cat "$work/game.err")"
  [ "$(screens)" -gt "$1" ] && tail -n 1 "$recording" | grep -q '^screen '
}
(cd "$pictures" && exec "$wine" "$unpacked/voldram.exe" --record "$recording") 2>>"$work/game.err" &
game_pid=$!
wait_for "the recording game's window" 180 find_window
wait_for "the title screen's wait" 120 waiting_after 0
for key in a a 1 Return; do
  before=$(screens)
  xdotool key "$key"
  [ "$key" = 1 ] || wait_for "the wait after $key" 120 waiting_after "$before"
done
"$tool" close "$window"
wait_for_exit 60
ended_with 0 "closing the recording window"
grep -q '^format 2 Voldram ' "$recording" || fail "no format line: $(head -n 5 "$recording")"
! grep -q $'\r' "$recording" || fail "the recording has Windows line ends"
status=0
(cd "$pictures" && "$replay" --script "$recording" --snapshots "$work/recorded" >/dev/null \
  2>"$work/recorded.err") || status=$?
[ "$status" -eq 3 ] || fail "the headless replay's status $status: $(cat "$work/recorded.err")"
grep -q 'the script ends here' "$work/recorded.err" || fail "the headless replay: $(cat "$work/recorded.err")"
(cd "$pictures" && exec "$wine" "$unpacked/voldram.exe" --replay "$recording") 2>>"$work/game.err" &
game_pid=$!
wait_for "the replay's window" 180 find_window
wait_for "the replay's last screen" 120 "$tool" shows "$window" "$work/recorded/last.png"
xdotool key Escape
wait_for_exit 60
ended_with 0 "Esc in the replay"
# Other pictures stop the replay with status 3 and one line naming the file.
other=$work/other-pictures
cp -r "$pictures" "$other"
printf 'x' >>"$other/map1.gif"
status=0
(cd "$other" && "$wine" "$unpacked/voldram.exe" --replay "$recording") 2>"$work/other.err" || status=$?
[ "$status" -eq 3 ] || fail "other pictures: status $status: $(cat "$work/other.err")"
grep -q 'map1.gif" is not the recording.s picture' "$work/other.err" || fail "other pictures: $(cat "$work/other.err")"

echo "game: a recording made in the Linux window, dropped onto voldram.exe, plays as fast as can be to its last screen"
from_linux=$(realpath "$(dirname "$0")/../../tests/fuzz/corpus/script/into_final_stage")
status=0
(cd "$unpacked/pictures" && "$replay" --script "$from_linux" --snapshots "$work/linux" >/dev/null \
  2>"$work/linux.err") || status=$?
[ "$status" -eq 3 ] && grep -q 'the script ends here' "$work/linux.err" ||
  fail "the Linux recording in the headless runner: status $status: $(cat "$work/linux.err")"
# Dropped onto the program, as Explorer passes it: the only argument.
(cd "$unpacked/pictures" && exec "$wine" "$unpacked/voldram.exe" "$from_linux") 2>>"$work/game.err" &
game_pid=$!
wait_for "the replay's window" 180 find_window
xdotool key plus plus plus plus
wait_for "the Linux recording's last screen" 120 "$tool" shows "$window" "$work/linux/last.png"
turns=$(grep -c '^screen ' "$from_linux")
[ "$(xdotool getwindowname "$window")" = "Voldram - replay (F5 takes over), turn $turns of $turns, fastest" ] ||
  fail "the title at the end: $(xdotool getwindowname "$window")"
xdotool key Escape
wait_for_exit 60
ended_with 0 "Esc in the Linux recording's replay"

echo "game: a whole campaign recorded in the Linux window plays in voldram.exe, as fast as can be, to its end"
whole=$(realpath "$(dirname "$0")/../../tests/fuzz/corpus/script/whole_campaign")
(cd "$unpacked/pictures" && exec "$wine" "$unpacked/voldram.exe" --replay "$whole") 2>"$work/whole.err" &
game_pid=$!
wait_for "the campaign's window" 180 find_window
xdotool key plus plus plus plus
wait_for_exit 180
ended_with 0 "the whole campaign's replay"
[ ! -s "$work/whole.err" ] || fail "the whole campaign's replay: $(cat "$work/whole.err")"

echo "game: no window to be had: standard error, or without it a message box"
SDL_VIDEODRIVER=none "$wine" "$unpacked/voldram.exe" 2>"$work/none.err" &
game_pid=$!
wait_for_exit 120
ended_with 1 "without a window"
grep -q '^voldram: cannot open a window: .' "$work/none.err" || fail "without a window: $(cat "$work/none.err")"
# As from Explorer, standard error read by nobody (here NUL).
env -u VOLDRAM_NO_MESSAGE_BOX SDL_VIDEODRIVER=none "$wine" "$unpacked/voldram.exe" 2>/dev/null &
game_pid=$!
box=""
find_box() { box=$(xdotool search --onlyvisible --name '^Voldram cannot start$' | head -1) && [ -n "$box" ]; }
wait_for "the message box" 120 find_box
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
wait_for_exit 60
ended_with 1 "without a window, in a box"

echo "game: a damaged recording with no console: a box, status 2"
printf 'format 2 Voldram 1.0\nkey Enterr\n' >"$work/damaged.rec"
env -u VOLDRAM_NO_MESSAGE_BOX "$wine" "$unpacked/voldram.exe" --replay "$work/damaged.rec" 2>/dev/null &
game_pid=$!
wait_for "the damaged recording's box" 120 find_box
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
wait_for_exit 60
ended_with 2 "a damaged recording, in a box"

echo "game: F9 switches reduced flashing, kept in the application data folder"
start_game "$pictures"
wait_for "the title screen" 120 shows title
settings_file() { compgen -G "$WINEPREFIX/drive_c/users/*/AppData/Roaming/voldram/settings.ini" | head -1; }
settings=$(settings_file) || fail "no settings file in the application data folder"
grep -qx 'flashing-warning-shown=yes' "$settings" || fail "the first start's warning was not kept: $(cat "$settings")"
title_is() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }
for _ in 1 2; do
  if grep -qx 'reduced-flashing=yes' "$settings"; then now=off; kept=no; else now=on; kept=yes; fi
  xdotool key F9
  wait_for "F9's note: $now" 60 title_is "Voldram - reduced flashing $now (F9)"
  wait_for "F9 kept as $kept" 60 grep -qx "reduced-flashing=$kept" "$settings"
done
shows title || fail "F9 reached the game"
"$tool" close "$window"
wait_for_exit 60
ended_with 0 "closing the window after F9"

echo "game: F12 in full screen, into the Pictures folder of a user named Анна: the note in her letters"
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
# Wine takes the arguments in the locale's characters.
reg() { LC_ALL=C.UTF-8 "$wine" reg "$@" 2>>"$work/reg.log" | tr -d '\r'; }
pictures_before=$(reg query "$shell_folders" /v "My Pictures" | sed -n 's/.*REG_EXPAND_SZ *//p')
[ -n "$pictures_before" ] || fail "no Pictures folder in Wine's registry: $(cat "$work/reg.log")"
anna_unix="$WINEPREFIX/drive_c/users/Анна/Pictures"
mkdir -p "$anna_unix"
reg add "$shell_folders" /v "My Pictures" /t REG_EXPAND_SZ /d 'C:\users\Анна\Pictures' /f >/dev/null
restore_pictures() { reg add "$shell_folders" /v "My Pictures" /t REG_EXPAND_SZ /d "$pictures_before" /f >/dev/null; }
(cd "$pictures" && exec "$wine" "$unpacked/voldram.exe" --fullscreen) 2>>"$work/game.err" &
game_pid=$!
wait_for "the game's window" 180 find_window
wait_for "full screen" 120 size_is 1280 1024
wait_for "the title screen in full screen" 120 shows title
xdotool key F12
saved() { grep -a '^voldram: screenshot saved to ' "$work/game.err" | tail -1 | tr -d '\r' | sed 's/^voldram: //'; }
wait_for "F12's line" 60 grep -aq 'screenshot saved to C:\\users\\Анна\\Pictures\\voldram-' "$work/game.err"
line=$(saved)
restore_pictures
wait_for "F12's note, read back: $line" 60 note_says "$line"
"$tool" note "$window" | tr -d ' \n' | grep -qF "$("$tool" reads-as 'users\Анна\Pictures')" ||
  fail "F12's note: $("$tool" note "$window")"
compgen -G "$anna_unix/voldram-*.png" >/dev/null || fail "no screenshot in $anna_unix"
"$tool" close "$window"
wait_for_exit 60
ended_with 0 "closing the full screen after F12"

echo "game: kept in the local application data folder, ended by force, gone on with --continue"
kept_dir=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/voldram
rm -rf "$kept_dir"
kept_file() { { ls -t "$kept_dir"/game-*.rec 2>/dev/null || true; } | head -n 1; }
newest_is_not() { [ "$(kept_file)" != "$1" ]; }
# DIR: a new game played into its first battle's command line and killed
# there; its kept file in $recording, the runner's screens of it in DIR.
play_into_battle() {
  local before_file
  before_file=$(kept_file)
  start_game "$pictures"
  xdotool key a
  wait_for "the new kept file" 120 newest_is_not "$before_file"
  recording=$(kept_file)
  wait_for "the first map's wait" 120 waiting_after 0
  for key in a 5 Return; do
    before=$(screens)
    xdotool key "$key"
    [ "$key" = 5 ] || wait_for "the wait after $key" 120 waiting_after "$before"
  done
  status=0
  (cd "$pictures" && "$replay" --script "$recording" --snapshots "$1" >/dev/null \
    2>"$work/kept.err") || status=$?
  [ "$status" -eq 3 ] || fail "the kept game's headless replay: status $status: $(cat "$work/kept.err")"
  wait_for "the kept file's last screen" 60 "$tool" shows "$window" "$1/last.png"
  kill -KILL "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}
play_into_battle "$work/kept"
(cd "$pictures" && exec "$wine" "$unpacked/voldram.exe" --continue) 2>>"$work/game.err" &
game_pid=$!
wait_for "the continued game's window" 180 find_window
wait_for "the screen before the kill" 120 "$tool" shows "$window" "$work/kept/last.png"
[ "$(kept_file)" = "$recording" ] || fail "the continued game writes elsewhere: $(kept_file)"
before=$(screens)
xdotool key 3 Return
wait_for "the wait after a command" 120 waiting_after "$before"
xdotool key ctrl+c
sleep 1  # the report's pause before its last key
xdotool key space
wait_for_exit 60
ended_with 0 "the continued game's break"
status=0
(cd "$pictures" && "$replay" --script "$recording" >/dev/null 2>"$work/kept.err") || status=$?
[ "$status" -eq 0 ] || fail "the continued game's replay: status $status: $(cat "$work/kept.err")"
(cd "$pictures" && "$wine" "$unpacked/voldram.exe" --games) >"$work/games" 2>&1 || true
grep -q "stage 1, break" "$work/games" || fail "--games: $(cat "$work/games")"

echo "game: a game into its first battle, killed; a stray start closed; F5 goes on with the battle"
play_into_battle "$work/battle"
battle=$recording
start_game "$pictures"
wait_for "the offer in the title" 120 sh -c "xdotool getwindowname $window | grep -q 'F5 goes on with the game of .*, stage 1'"
xdotool key space
wait_for "the stray start's file" 120 newest_is_not "$battle"
stray=$(kept_file)
"$tool" close "$window"
wait_for_exit 60
[ ! -e "$stray" ] || fail "the stray start left its file: $(ls "$kept_dir")"
start_game "$pictures"
wait_for "the offer again" 120 sh -c "xdotool getwindowname $window | grep -q 'F5 goes on with the game of .*, stage 1'"
xdotool key F5
wait_for "the battle's screen after F5" 120 "$tool" shows "$window" "$work/battle/last.png"
"$tool" close "$window"
wait_for_exit 60
[ "$(kept_file)" = "$battle" ] || fail "the battle's file: $(ls "$kept_dir")"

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
# F12's screenshots go to the scratch folder (a path on Wine's drive of the
# Unix root, which is the current drive).
export XDG_PICTURES_DIR=$work/screenshots
mkdir "$XDG_PICTURES_DIR"
window_or_end() {
  kill -0 "$game_pid" 2>/dev/null || return 0
  window=$(xdotool search --onlyvisible --name '^Voldram' | head -1) && [ -n "$window" ]
}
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
  # The game may end by its own path at any moment, even while its window
  # is looked for: that end is as good as the close.
  if kill -0 "$game_pid" 2>/dev/null; then
    wait_for "the window after the random keys" 60 window_or_end
    if kill -0 "$game_pid" 2>/dev/null; then
      "$tool" close "$window" || true
      wait_for_exit 60
    fi
  fi
  ended_with 0 "random keys, run $runs"
done
echo "random keys: $runs runs, each ended with status 0"

# The game wrote nothing to standard error but where F12 saved its screenshots.
if grep -v '^voldram: screenshot saved to ' "$work/game.err" >"$work/game.other"; then
  fail "the game wrote to standard error: $(head -c 4000 "$work/game.other")"
fi
echo "Windows tests under Wine passed"
