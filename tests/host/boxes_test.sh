#!/usr/bin/env bash
# Every failure before the window opens, started with no terminal: the line
# on standard error and the same in a box of the program's own, on a
# 1024×600 desktop whose PATH holds no dialog program and whose X server has
# no fonts but the two it cannot start without. The box's text is read back
# off its pixels through the window's font; the box and its frame fit the
# screen; Enter, Escape, its OK button and the window manager's close button
# each close it.
#   boxes_test.sh VOLDRAM X_WINDOW_TOOL PICTURES SCREENSHOT
# Waits are polls with generous bounds, so a slow busy machine passes too.
set -euo pipefail

voldram=$(realpath "$1")
tool=$(realpath "$2")
pictures=$(realpath "$3")
screenshot=$4
X_SCREEN=1024x600x24
X_FONT_PATH=built-ins
source "$(dirname "$0")/x_session.sh"
need_pictures "$pictures"
window_state() { "$tool" look "$window"; echo "reads: $("$tool" box "$window" | paste -sd'|')"; }
trap 'chmod -R u+w "$work"; cleanup' EXIT

# No program at all: the box is the program's own.
mkdir "$work/no-programs"
programs=$work/no-programs
squashed() { tr -d ' \n'; }

# Starts the program with no terminal and boxes allowed, from the pictures' folder.
start() { # OUT ERR ARGS...
  local out=$1 err=$2
  shift 2
  (cd "$pictures" && exec env -u VOLDRAM_NO_MESSAGE_BOX PATH="$programs" "$voldram" "$@" \
    </dev/null >"$out" 2>"$err") &
  game_pid=$!
}
find_box() { # TITLE
  kill -0 "$game_pid" 2>/dev/null || fail "the program ended with no box: $(cat "$work/game.err")"
  window=$(xdotool search --onlyvisible --name "^$1\$" | head -1) && [ -n "$window" ]
}
# The box's text, read back, begins with TEXT as the font reads it back.
box_begins() { # TEXT
  local seen want
  seen=$("$tool" box "$window" | squashed)
  want=$("$tool" reads-as "$1" | squashed)
  [[ "$seen" == "$want"* ]]
}
box_fits() {
  local x y w h
  read -r x y w h < <("$tool" frame "$window")
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 600 ] ||
    fail "the box and its frame ($w x $h at $x,$y) are not inside the 1024x600 screen"
}
closings=(Return Escape ok close)
closed=0
# Closes the box, each time another way.
close_box() {
  local how=${closings[$((closed % ${#closings[@]}))]}
  closed=$((closed + 1))
  case $how in
    ok)
      local w h
      read -r w h _ < <("$tool" look "$window")
      # OK's middle: 16 pixels in from the corner, 96x32.
      xdotool mousemove --window "$window" $((w - 64)) $((h - 32)) click 1
      ;;
    close) "$tool" close "$window" ;;
    *)
      xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
      xdotool key "$how"
      ;;
  esac
}

# Recordings that cannot be played, each in a folder of its own name.
mkdir "$work/recs" "$work/recs/Запись"
: >"$work/recs/empty.rec"
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00' >"$work/recs/picture.rec"
printf 'format 2 Voldram 1.0\nkey Enter\nkey Enterr\n' >"$work/recs/changed.rec"
printf '\x00\x01\x9b junk \xff\xfe\n' >"$work/recs/junk.rec"
printf '\xef\xbb\xbfformat 2 Voldram 1.0\nkey Enterr\n' >"$work/recs/Запись/marked.rec"
mkdir "$work/locked"
chmod a-w "$work/locked"

echo "each failure: its status, its line, and the same in a box that fits"
# args | status | the line on standard error, which the box says without "voldram: "
first=true
while IFS='|' read -r args want line; do
  read -ra words <<<"$args"
  start "$work/out" "$work/game.err" "${words[@]}"
  wait_for "the box for $args" 120 find_box "Voldram cannot start"
  wait_for "the box's text for $args" 60 box_begins "${line#voldram: }"
  box_fits
  if $first; then
    "$tool" shot "$window" "$screenshot"
    first=false
  fi
  kill -0 "$game_pid" 2>/dev/null || fail "$args: the program ended before its box was closed"
  close_box
  wait_for_exit 60
  ended_with "$want" "$args"
  [ "$(head -1 "$work/game.err")" = "$line" ] || fail "$args: the line: $(cat "$work/game.err")"
done <<CASES
--frobnicate|2|voldram: unknown option '--frobnicate'
--pack $work/none|2|voldram: --pack: no folder $work/none
--check-pictures $work/none|2|voldram: --check-pictures: no folder $work/none
--record a.rec --replay b.rec|2|voldram: --record and --replay do not go together
--replay $work/recs/missing.rec|2|voldram: "$work/recs/missing.rec": no such file
--replay $work/recs/empty.rec|2|voldram: "$work/recs/empty.rec": holds no events, not a recording
--replay $work/recs/picture.rec|2|voldram: "$work/recs/picture.rec": line 1: "GIF89a\x01\x00\x01\x00\x80\x00\x00": unknown event "GIF89a\x01\x00\x01\x00\x80\x00\x00"
--replay $work/recs/changed.rec|2|voldram: "$work/recs/changed.rec": line 3: "key Enterr": unknown key name "Enterr"
--replay $work/recs/Запись/marked.rec|2|voldram: "$work/recs/Запись/marked.rec": line 2: "key Enterr": unknown key name "Enterr"
$work/recs/changed.rec|2|voldram: "$work/recs/changed.rec": line 3: "key Enterr": unknown key name "Enterr"
$work/recs/Запись/нет.rec|2|voldram: "$work/recs/Запись/нет.rec": no such file
--record $work/none/game.rec|2|voldram: cannot write the recording $work/none/game.rec: No such file or directory
CASES

echo "the usage after a bad option, whole"
start "$work/out" "$work/game.err" --frobnicate
wait_for "the usage's box" 120 find_box "Voldram cannot start"
wait_for "the usage in the box" 60 box_begins "unknown option '--frobnicate'
$(VOLDRAM_NO_MESSAGE_BOX=1 "$voldram" --help | sed -n '1,2p')"
# All of it at once; where the build's font takes more lines than the box
# has (no Unifont), End scrolls to the rest.
last_option() { "$tool" box "$window" | grep -qF -- "--games: list the games kept, numbered, and exit"; }
if ! last_option; then
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key End
  wait_for "the usage's last option" 60 last_option
fi
close_box
wait_for_exit 60
ended_with 2 "the usage's box"

echo "junk, and a folder that cannot be written"
start "$work/out" "$work/game.err" --replay "$work/recs/junk.rec"
wait_for "the box for junk" 120 find_box "Voldram cannot start"
wait_for "the junk's line in the box" 60 box_begins "\"$work/recs/junk.rec\": line 1: "
close_box
wait_for_exit 60
ended_with 2 "junk"
if [ "$(id -u)" -ne 0 ]; then
  start "$work/out" "$work/game.err" --record "$work/locked/game.rec"
  wait_for "the box for a locked folder" 120 find_box "Voldram cannot start"
  wait_for "the locked folder's line" 60 box_begins "cannot write the recording $work/locked/game.rec: Permission denied"
  close_box
  wait_for_exit 60
  ended_with 2 "a locked folder"
fi

echo "what stays an unknown option: a folder, a word, two of them"
for args in "$work/recs" "nothing-here" "$work/recs/empty.rec $work/recs/junk.rec"; do
  read -ra words <<<"$args"
  start "$work/out" "$work/game.err" "${words[@]}"
  wait_for "the box for $args" 120 find_box "Voldram cannot start"
  wait_for "the line in the box for $args" 60 box_begins "unknown option '${words[0]}'"
  close_box
  wait_for_exit 60
  ended_with 2 "$args"
done

echo "--narrate with no one reading: a box says where the lines go, then the game"
start "$work/narrated" "$work/game.err" --narrate
wait_for "the narration's box" 120 find_box "Voldram: narration"
wait_for "the narration's box's text" 60 box_begins "The narration goes to standard output, which nothing reads when the game is started from a menu. To hear it, start the game from a terminal"
box_fits
close_box
wait_for "the game's window after the box" 120 find_window
"$tool" close "$window"
wait_for_exit 60
ended_with 0 "the narrated game"
# Through a pipe, as to a speech program: no box, the game at once.
(cd "$pictures" && exec env -u VOLDRAM_NO_MESSAGE_BOX PATH="$programs" "$voldram" --narrate \
  </dev/null 2>"$work/game.err" | cat >"$work/piped") &
game_pid=$!
wait_for "the piped narration's game" 120 find_window
[ "$(xdotool getwindowname "$window")" != "Voldram: narration" ] || fail "a narration box with a pipe"
"$tool" close "$window"
wait_for_exit 60
ended_with 0 "the piped narration"
[ -s "$work/piped" ] || fail "nothing narrated through the pipe"

echo "from a terminal, with boxes asked away, or with no display: no box"
if command -v script >/dev/null; then
  status=0
  env -u VOLDRAM_NO_MESSAGE_BOX PATH="$programs:/usr/bin:/bin" \
    timeout 60 script -qec "'$voldram' --frobnicate" /dev/null >"$work/tty.out" || status=$?
  [ "$status" -ne 124 ] || fail "the program waited on a box from a terminal"
  grep -q "unknown option '--frobnicate'" "$work/tty.out" || fail "the terminal's line: $(cat "$work/tty.out")"
fi
for boxes in "VOLDRAM_NO_MESSAGE_BOX=1" "-u DISPLAY"; do
  status=0
  # shellcheck disable=SC2086
  timeout 60 env $boxes PATH="$programs" "$voldram" --frobnicate </dev/null >/dev/null 2>"$work/game.err" ||
    status=$?
  [ "$status" -eq 2 ] && [ "$(head -1 "$work/game.err")" = "voldram: unknown option '--frobnicate'" ] ||
    fail "$boxes: status $status: $(cat "$work/game.err")"
done

echo "boxes test passed"
