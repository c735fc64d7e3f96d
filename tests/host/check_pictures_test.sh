#!/usr/bin/env bash
# The window program's picture checker and pack option, with no display at
# all: the checker needs none, and a bad folder is a usage error before any
# window is tried.
#   check_pictures_test.sh VOLDRAM PICTURES NIGHT_PACK
set -euo pipefail

voldram=$(realpath "$1")
pictures=$(realpath "$2")
pack=$(realpath "$3")
[ -f "$pictures/intro1.gif" ] || { echo "FAIL: no pictures in $pictures"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
nowhere() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@"; }
run() {
  status=0
  nowhere timeout 120 "$voldram" "$@" >"$work/out" 2>"$work/err" || status=$?
}

echo "the game's own pictures"
run --check-pictures "$pictures"
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] &&
  [ "$(cat "$work/out")" = "$pictures: of the 35 pictures, all read well; the game can be played through with them" ] ||
  fail "own pictures: status $status: $(cat "$work/out" "$work/err")"

echo "the example pack, from another folder"
run --check-pictures "$pack"
[ "$status" -eq 0 ] && [ "$(grep -c ': missing: ' "$work/out")" -eq "$(($(wc -l <"$work/out") - 1))" ] ||
  fail "pack: status $status: $(cat "$work/out" "$work/err")"

echo "a picture cut short"
mkdir "$work/cut"
cp "$pictures"/*.gif "$work/cut/"
head -c 5000 "$pictures/battle3.gif" >"$work/cut/battle3.gif"
run --check-pictures "$work/cut"
[ "$status" -eq 1 ] &&
  grep -q '^battle3.gif: image 1 (from byte [0-9]*): the file ends at byte 5000 in its data' "$work/out" &&
  tail -1 "$work/out" | grep -q 'the game cannot be played through: battle3.gif ends it$' ||
  fail "cut: status $status: $(cat "$work/out" "$work/err")"

echo "usage errors"
for bad in "--check-pictures" "--check-pictures $work/none" "--pack $work/none" "--pack $pictures/intro1.gif"; do
  # shellcheck disable=SC2086
  run $bad
  [ "$status" -eq 2 ] && [ ! -s "$work/out" ] && head -1 "$work/err" | grep -q '^voldram: ' ||
    fail "$bad: status $status: $(cat "$work/out" "$work/err")"
done
echo "ok"
