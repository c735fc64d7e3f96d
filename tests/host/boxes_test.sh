#!/usr/bin/env bash
# Every failure before the window opens, started with no terminal: the line
# on standard error and the same in a box, through a stand-in for the
# desktop's dialog program that writes down what the box says. No display is
# needed: SDL hands the box to the dialog program.
#   boxes_test.sh VOLDRAM PICTURES
set -euo pipefail

voldram=$(realpath "$1")
pictures=$(realpath "$2")
[ -f "$pictures/intro1.gif" ] || { echo "FAIL: no pictures in $pictures"; exit 1; }
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/dialog"
cat >"$work/dialog/zenity" <<DIALOG
#!/bin/sh
printf '%s\\n' "\$@" >"$work/dialog/shown"
echo OK
DIALOG
chmod +x "$work/dialog/zenity"
run() {
  rm -f "$work/dialog/shown"
  status=0
  (cd "$pictures" && env -u DISPLAY -u WAYLAND_DISPLAY -u VOLDRAM_NO_MESSAGE_BOX \
    PATH="$work/dialog:$PATH" XDG_CONFIG_HOME="$work/config" timeout 120 "$voldram" "$@" \
    </dev/null >"$work/out" 2>"$work/err") || status=$?
}
# The box's title, and its text up to the dialog's buttons.
box_title() { sed -n '/^--title$/{n;p}' "$work/dialog/shown"; }
box_text() { sed -n '/^--text$/,/^--extra-button$/p' "$work/dialog/shown" | sed '1d;$d'; }

# Recordings that cannot be played, each in a folder of its own name.
mkdir "$work/recs" "$work/recs/Запись"
: >"$work/recs/empty.rec"
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00' >"$work/recs/picture.rec"
printf 'format 2 Voldram 1.0\nkey Enter\nkey Enterr\n' >"$work/recs/changed.rec"
printf '\x00\x01\x9b junk \xff\xfe\n' >"$work/recs/junk.rec"
printf '\xef\xbb\xbfformat 2 Voldram 1.0\nkey Enterr\n' >"$work/recs/Запись/marked.rec"
mkdir "$work/locked"
chmod a-w "$work/locked"

echo "each failure: its status, its line, and the same in a box"
# args | status | the line on standard error, which the box says without "voldram: "
while IFS='|' read -r args want line; do
  read -ra words <<<"$args"
  run "${words[@]}"
  [ "$status" -eq "$want" ] || fail "$args: status $status, not $want: $(cat "$work/err")"
  [ "$(head -1 "$work/err")" = "$line" ] || fail "$args: the line: $(cat "$work/err")"
  [ -f "$work/dialog/shown" ] || fail "$args: no box"
  [ "$(box_title)" = "Voldram cannot start" ] || fail "$args: the box's title: $(box_title)"
  [ "$(box_text | head -1)" = "${line#voldram: }" ] || fail "$args: the box: $(box_text)"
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
--record $work/none/game.rec|2|voldram: cannot write the recording $work/none/game.rec: No such file or directory
CASES

echo "junk, and a folder that cannot be written"
run --replay "$work/recs/junk.rec"
[ "$status" -eq 2 ] && [ -f "$work/dialog/shown" ] && grep -q "^voldram: \"$work/recs/junk.rec\": line 1: " "$work/err" ||
  fail "junk: status $status: $(cat "$work/err")"
if [ "$(id -u)" -ne 0 ]; then
  run --record "$work/locked/game.rec"
  [ "$status" -eq 2 ] && [ "$(box_text)" = "cannot write the recording $work/locked/game.rec: Permission denied" ] ||
    fail "a locked folder: status $status: $(cat "$work/err")"
fi

echo "what stays an unknown option: a folder, a word, two of them"
for args in "$work/recs" "nothing-here.rec" "$work/recs/empty.rec $work/recs/junk.rec"; do
  read -ra words <<<"$args"
  run "${words[@]}"
  [ "$status" -eq 2 ] && head -1 "$work/err" | grep -q "^voldram: unknown option '${words[0]}'" ||
    fail "$args: status $status: $(cat "$work/err")"
done

echo "from a terminal, or with boxes asked away: no box"
if command -v script >/dev/null; then
  rm -f "$work/dialog/shown"
  env -u DISPLAY -u WAYLAND_DISPLAY -u VOLDRAM_NO_MESSAGE_BOX PATH="$work/dialog:$PATH" \
    script -qec "'$voldram' --frobnicate" /dev/null >"$work/tty.out" || true
  grep -q "unknown option '--frobnicate'" "$work/tty.out" || fail "the terminal's line: $(cat "$work/tty.out")"
  [ ! -f "$work/dialog/shown" ] || fail "a box from a terminal"
fi
rm -f "$work/dialog/shown"
VOLDRAM_NO_MESSAGE_BOX=1 env -u DISPLAY PATH="$work/dialog:$PATH" "$voldram" --frobnicate 2>/dev/null || true
[ ! -f "$work/dialog/shown" ] || fail "a box with VOLDRAM_NO_MESSAGE_BOX"

echo "boxes test passed"
