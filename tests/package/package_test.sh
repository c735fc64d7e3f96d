#!/usr/bin/env bash
# The Debian package as a packager and a player meet it.
#   package_test.sh build SOURCE FOLDER        builds the package into FOLDER
#   package_test.sh again SOURCE FOLDER        built again: the same bytes
#   package_test.sh contents FOLDER VERSION    its name, file list, control fields, lintian,
#                                              and the validators of its desktop files
#   package_test.sh runs FOLDER REPLAY X_WINDOW_TOOL
#                                              the unpacked game, started from another folder
#                                              under Xvfb: title screen, a key, the close
#   package_test.sh icons ICON_FOLDER          the icon's PNG and ICO files
#   package_test.sh install_step SOURCE       in a fresh copy of the clone's files: the README's
#                                              play section, then its install step
set -euo pipefail
skip=77
work=$(mktemp -d)
cleanups=()
cleanup() {
  for c in "${cleanups[@]}"; do eval "$c" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
exec 4>&2  # for failures met inside a poll, whose output is hidden
fail() { echo "FAIL: $*" >&4; exit 1; }
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    [ "${CI:-}" = "true" ] && fail "$tool is missing"
    echo "SKIP: $tool is missing (tools/install-deps.sh installs it)"
    exit $skip
  done
}
the_package() {
  local found=("$1"/voldram_*_*.deb)
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "not one package in $1: ${found[*]}"
  echo "${found[0]}"
}

build() {
  need cpack dpkg-shlibdeps
  rm -f "$2"/voldram_*.deb
  VOLDRAM_NO_INSTALL=1 bash "$1/tools/package.sh" "$2"
}

# Built again from the same commit, with every file of the build dated
# otherwise (as a fresh build would date them): the same bytes.
again() {
  need cpack dpkg-shlibdeps cmp
  local deb
  deb=$(the_package "$2")
  cp "$deb" "$work/first.deb"
  find "$2" -type f \( -path '*/pictures/*' -o -path '*/package/*' -o -path '*/icons/*' -o -name voldram \) \
    -exec touch -d '2001-02-03 04:05:06' {} +
  VOLDRAM_NO_INSTALL=1 bash "$1/tools/package.sh" "$2" >/dev/null
  cmp "$work/first.deb" "$(the_package "$2")" || fail "the package built again differs"
  local expected dated
  expected=$(git -C "$1" log -1 --format=%ct 2>/dev/null) || { echo "built again: the same bytes (no git)"; return; }
  dated=$(dpkg-deb --fsys-tarfile "$work/first.deb" | TZ=UTC tar -tv --full-time | awk '$6 == "./usr/games/voldram" { print $4, $5 }')
  [ "$dated" = "$(TZ=UTC date -d "@$expected" '+%Y-%m-%d %H:%M:%S')" ] || fail "the game is dated $dated, not at the last commit"
  echo "built again: the same bytes, dated at the last commit"
}

contents() {
  need dpkg-deb lintian desktop-file-validate appstreamcli groff man
  local deb version=$2 arch
  deb=$(the_package "$1")
  arch=$(dpkg --print-architecture)
  [ "$(basename "$deb")" = "voldram_${version}_${arch}.deb" ] || fail "package name $(basename "$deb")"

  echo "file list"
  dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sed 's|^\(.\)[^ ]* |\1 |' >"$work/list"
  grep -v ' root/root ' "$work/list" && fail "files not owned by root"
  awk '{ print $1, $3 }' "$work/list" | sed 's|/$||' | grep -v '/pictures/.' | sort >"$work/files"
  sort >"$work/expected" <<LIST
d .
d ./usr
d ./usr/games
- ./usr/games/voldram
d ./usr/share
d ./usr/share/applications
- ./usr/share/applications/org.voldram.Voldram.desktop
d ./usr/share/doc
d ./usr/share/doc/voldram
- ./usr/share/doc/voldram/changelog.gz
- ./usr/share/doc/voldram/copyright
d ./usr/share/games
d ./usr/share/games/voldram
d ./usr/share/games/voldram/pictures
d ./usr/share/icons
d ./usr/share/icons/hicolor
$(for s in 16 32 48 64 128 256; do
  echo "d ./usr/share/icons/hicolor/${s}x$s"
  echo "d ./usr/share/icons/hicolor/${s}x$s/apps"
  echo "- ./usr/share/icons/hicolor/${s}x$s/apps/org.voldram.Voldram.png"
done)
d ./usr/share/man
d ./usr/share/man/man6
- ./usr/share/man/man6/voldram.6.gz
d ./usr/share/metainfo
- ./usr/share/metainfo/org.voldram.Voldram.metainfo.xml
d ./usr/share/mime
d ./usr/share/mime/packages
- ./usr/share/mime/packages/org.voldram.Voldram.xml
LIST
  diff "$work/expected" "$work/files" >&2 || fail "the package's files (- expected, + found)"
  local pictures
  pictures=$(awk '$1 == "-" && $3 ~ /^\.\/usr\/share\/games\/voldram\/pictures\/[a-z0-9]+\.gif$/' "$work/list" | wc -l)
  [ "$pictures" -eq 35 ] || fail "$pictures pictures, not 35"

  echo "control fields"
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = voldram ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
  [ "$(field Section)" = games ] || fail "Section: $(field Section)"
  [[ "$(field Depends)" =~ (^|, )libsdl2-2\.0-0\ \(\>=\ [0-9.]+\)(,|$) ]] || fail "Depends: $(field Depends)"
  [ -z "$(field Recommends)" ] || fail "Recommends: $(field Recommends)"
  [[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
  [ "$(field Description | wc -l)" -gt 3 ] || fail "Description: $(field Description)"
  # The game has no web site: none is named, in the control fields or the files.
  [ -z "$(field Homepage)" ] || fail "Homepage: $(field Homepage)"

  echo "lintian"
  lintian --info --display-info "$deb" >"$work/lintian" 2>&1 || true
  cat "$work/lintian"
  ! grep -q '^E: ' "$work/lintian" || fail "lintian reports errors"

  echo "validators"
  mkdir "$work/root"
  dpkg-deb -x "$deb" "$work/root"
  # The game's licence, then that of the font its notes and boxes are drawn in.
  head -1 "$work/root/usr/share/doc/voldram/copyright" | grep -q "MIT" &&
    grep -q "GNU Unifont" "$work/root/usr/share/doc/voldram/copyright" ||
    fail "the copyright file: $(head -3 "$work/root/usr/share/doc/voldram/copyright")"
  desktop-file-validate "$work/root/usr/share/applications/org.voldram.Voldram.desktop" ||
    fail "desktop-file-validate"
  appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.voldram.Voldram.metainfo.xml" ||
    fail "appstreamcli validate"
  if grep -rIl 'https\?://' "$work/root/usr/share/metainfo" "$work/root/usr/share/applications" >"$work/urls"; then
    fail "web addresses in $(cat "$work/urls")"
  fi
  zcat "$work/root/usr/share/man/man6/voldram.6.gz" | grep -q 'https\?://' && fail "a web address in the manual page"
  grep -qx 'StartupWMClass=voldram' "$work/root/usr/share/applications/org.voldram.Voldram.desktop" ||
    fail "the desktop entry names no window class voldram"
  zcat "$work/root/usr/share/man/man6/voldram.6.gz" | groff -ww -man -Tutf8 -z 2>"$work/groff"
  [ ! -s "$work/groff" ] || fail "groff warns: $(cat "$work/groff")"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man6/voldram.6.gz" \
    >"$work/man" 2>"$work/man.err"
  [ ! -s "$work/man.err" ] || fail "man warns: $(cat "$work/man.err")"
  for part in SYNOPSIS OPTIONS KEYS FILES "EXIT STATUS" "PHOTOSENSITIVITY WARNING" --calm \
      /usr/share/games/voldram/pictures; do
    grep -q -- "$part" "$work/man" || fail "the manual page lacks $part"
  done
  echo "package contents passed"
}

runs() {
  need dpkg-deb Xvfb xdotool jwm xprop
  local deb replay tool
  deb=$(the_package "$1")
  replay=$(realpath "$2")
  tool=$(realpath "$3")
  mkdir "$work/root" "$work/elsewhere"
  dpkg-deb -x "$deb" "$work/root"
  local pictures=$work/root/usr/share/games/voldram/pictures

  # What the screens must look like, from the headless runner over the package's pictures.
  printf '%s\n' "snap title" "key a" "snap second" >"$work/script"
  (cd "$pictures" && "$replay" --script "$work/script" --snapshots "$work/snaps" >"$work/replay.out") || true
  [ -f "$work/snaps/second.png" ] || fail "the headless runner: $(cat "$work/replay.out")"

  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  cleanups+=("kill $!")
  for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -1 "$work/display")" SDL_AUDIODRIVER=dummy VOLDRAM_NO_MESSAGE_BOX=1
  export XDG_CONFIG_HOME=$work/config
  mkdir -p "$XDG_CONFIG_HOME/voldram"
  echo "flashing-warning-shown=yes" >"$XDG_CONFIG_HOME/voldram/settings.ini"
  export XDG_STATE_HOME=$work/state
  # A window manager that found the new display not yet answering gives up
  # at once (seen on a loaded machine): it is started again a few times.
  start_wm() {
    jwm >"$work/wm.log" 2>&1 &
    wm_pid=$!
    cleanups+=("kill $wm_pid")
  }
  wm_tries=1
  wm_ready() {
    if ! kill -0 "$wm_pid" 2>/dev/null; then
      [ "$wm_tries" -lt 5 ] || fail "the window manager ended: $(cat "$work/wm.log")"
      wm_tries=$((wm_tries + 1))
      sleep 1
      start_wm
      return 1
    fi
    xdotool get_num_desktops
  }
  start_wm

  # Polls a command for at most the given seconds.
  wait_for() {
    local what=$1 end=$((SECONDS + $2))
    shift 2
    until "$@" >/dev/null 2>&1; do
      [ $SECONDS -lt $end ] || fail "timed out waiting for $what"
      sleep 0.1
    done
  }
  wait_for "the window manager" 120 wm_ready

  (cd "$work/elsewhere" && exec "$work/root/usr/games/voldram") 2>"$work/game.err" &
  local game=$!
  cleanups+=("kill $game 2>/dev/null")
  local window=""
  find_window() {
    kill -0 "$game" 2>/dev/null || fail "the game ended before its window showed: $(cat "$work/game.err")"
    window=$(xdotool search --onlyvisible --name '^Voldram$' | head -1) && [ -n "$window" ]
  }
  wait_for "the game's window" 120 find_window
  shows() { "$tool" shows "$window" "$work/snaps/$1.png"; }
  wait_for "the title screen" 60 shows title
  # The window's class is the one the desktop entry names.
  local class
  class=$(sed -n 's/^StartupWMClass=//p' "$work/root/usr/share/applications/org.voldram.Voldram.desktop")
  xprop -id "$window" WM_CLASS | grep -qx "WM_CLASS(STRING) = \"$class\", \"$class\"" ||
    fail "the window's class: $(xprop -id "$window" WM_CLASS), not $class"
  xprop -id "$window" _NET_WM_ICON >"$work/icon" 2>&1 || true
  grep -q 'Icon (64 x 64)' "$work/icon" || fail "the window has no 64x64 icon: $(head -c 300 "$work/icon")"
  xdotool key a
  wait_for "a key to leave the title screen" 60 shows second
  "$tool" close "$window"
  local end=$((SECONDS + 60)) status=0
  while kill -0 "$game" 2>/dev/null; do
    [ $SECONDS -lt $end ] || fail "the game did not end when its window closed"
    sleep 0.1
  done
  wait "$game" || status=$?
  [ "$status" -eq 0 ] || fail "closing the window: exit status $status, not 0"
  echo "the installed game runs: passed"
}

# Every command of the README's play table, run from the clone's folder after
# the play command, each as far as it goes without a player at the keys: a
# command this does not know fails, so that the table and this stay together.
play_section() {
  local clone=$1 commands
  commands=$(sed -n '/^## Play$/,/^## /p' "$clone/README.md" | grep '^|' | grep -o '`[^`]*`' | tr -d '`')
  [ -n "$commands" ] || fail "no commands in the README's play section"
  cd "$clone"
  local command status
  while IFS= read -r command; do
    status=0
    case "$command" in
      "bash tools/play.sh") ;;  # run above
      "bash tools/web.sh") ;;   # the page's own tests build and serve it
      "build/voldram --pack build/packs/night")
        build/voldram --check-pictures build/packs/night >"$work/pack.out" 2>&1 || status=$?
        [ "$status" -eq 0 ] || fail "$command: the pack checks with status $status: $(cat "$work/pack.out")"
        grep -q '10 missing' "$work/pack.out" || fail "$command: $(tail -1 "$work/pack.out")"
        build/voldram --pack build/packs/night --version >/dev/null || fail "$command" ;;
      "build/voldram --record game.rec") ;;  # a player's game; a recorded one stands in below
      "build/voldram-replay --script game.rec")
        cp tests/fuzz/corpus/script/whole_campaign game.rec
        build/voldram-replay --script game.rec >"$work/replay.out" 2>"$work/replay.err" || status=$?
        rm game.rec
        [ "$status" -eq 0 ] && [ ! -s "$work/replay.err" ] ||
          fail "$command from the clone's folder: status $status: $(head -3 "$work/replay.err")" ;;
      *) fail "the README's play section names a command this test does not know: $command" ;;
    esac
  done <<<"$commands"
  cd - >/dev/null
  echo "the README's play section from a fresh clone: passed"
}

install_step() {
  need cmake gzip
  local source=$1 clone=$work/clone
  # The clone's files as a fresh clone holds them (what git tracks, with no
  # build folder), taken from the working tree so that changes not yet
  # committed are tested too; from a source tree that is no checkout, all
  # of it but the build folders.
  mkdir "$clone"
  if command -v git >/dev/null && git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z | (cd "$source" && tar --null -T - --ignore-failed-read -cf - 2>/dev/null)
  else
    tar -C "$source" --exclude='./build*' -cf - .
  fi | tar -C "$clone" -xf - || fail "copying the clone's files"
  # The play command, as the README gives it (with --version, so that the
  # game ends at once), in the clone's own build folder as a player runs it.
  (cd "$clone" && VOLDRAM_NO_INSTALL=1 bash tools/play.sh --version) \
    >"$work/play.log" 2>&1 || fail "the play command: $(tail -20 "$work/play.log")"
  grep -qx 'voldram [0-9][0-9.]*' "$work/play.log" || fail "the game did not start: $(tail -5 "$work/play.log")"
  play_section "$clone"
  cmake --install "$clone/build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(tail -20 "$work/install.log")"
  (cd "$work/prefix" && find . | grep -v '/pictures/.' | sort) >"$work/files"
  sort >"$work/expected" <<LIST
.
./bin
./bin/voldram
./share
./share/applications
./share/applications/org.voldram.Voldram.desktop
./share/doc
./share/doc/voldram
./share/doc/voldram/changelog.gz
./share/doc/voldram/copyright
./share/icons
./share/icons/hicolor
$(for s in 16 32 48 64 128 256; do
  echo "./share/icons/hicolor/${s}x$s"
  echo "./share/icons/hicolor/${s}x$s/apps"
  echo "./share/icons/hicolor/${s}x$s/apps/org.voldram.Voldram.png"
done)
./share/man
./share/man/man6
./share/man/man6/voldram.6.gz
./share/mime
./share/mime/packages
./share/mime/packages/org.voldram.Voldram.xml
./share/metainfo
./share/metainfo/org.voldram.Voldram.metainfo.xml
./share/voldram
./share/voldram/pictures
LIST
  diff "$work/expected" "$work/files" >&2 || fail "the installed files (- expected, + found)"
  local pictures
  pictures=$(find "$work/prefix/share/voldram/pictures" -name '*.gif' | wc -l)
  [ "$pictures" -eq 35 ] || fail "$pictures pictures installed, not 35"
  "$work/prefix/bin/voldram" --version | grep -qx 'voldram [0-9][0-9.]*' || fail "the installed game"
  echo "install after the play command: passed"
}

icons() {
  need identify
  local dir=$1 size
  [ -f "$dir/voldram.ico" ] || { echo "SKIP: no icon files (a build without libpng)"; exit $skip; }
  for size in 16 32 48 64 128 256; do
    [ "$(identify -format '%m %wx%h %[channels]' "$dir/hicolor/${size}x$size/apps/org.voldram.Voldram.png")" \
      = "PNG ${size}x$size srgba" ] || fail "the ${size}x$size PNG"
  done
  # The ICO holds the same six sizes, each a PNG.
  [ "$(identify -format '%m %wx%h\n' "$dir/voldram.ico" | tr '\n' ' ')" = \
    "PNG 16x16 PNG 32x32 PNG 48x48 PNG 64x64 PNG 128x128 PNG 256x256 " ] ||
    fail "the ICO: $(identify "$dir/voldram.ico")"
  echo "icon files passed"
}

mode=$1
shift
"$mode" "$@"
