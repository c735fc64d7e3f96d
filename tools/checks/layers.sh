#!/usr/bin/env bash
# Fails when an include crosses the layers, which run one way:
#   hosts → main → game → picture → platform, recording → platform, and
#   checker → game (the picture checker, which the window program runs).
# A host is included only by its own folder (no other host, no layer below),
# SDL only inside the window host, emscripten only inside the page's host.
# Tests may drive the hosts, so only src/ and tools/ are checked.
#   layers.sh [ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

status=0
report() {
  echo "layer check: $1" >&2
  status=1
}

# Every include of src/ and tools/ as "FILE:LINE:TEXT".
includes() {
  grep -rnE "^\s*#\s*include\s*[<\"]$1" src tools --include='*.h' --include='*.cpp' || true
}

while IFS= read -r hit; do
  case "$hit" in
    src/hosts/sdl/*) ;;
    *) report "SDL included outside src/hosts/sdl: $hit" ;;
  esac
done < <(includes 'SDL')

while IFS= read -r hit; do
  case "$hit" in
    src/hosts/web/*) ;;
    *) report "emscripten included outside src/hosts/web: $hit" ;;
  esac
done < <(includes 'emscripten')

# A host's files: only from its own folder. The window's icon is drawn by a
# build tool into the window host's sources, and names its header there.
while IFS= read -r hit; do
  file=${hit%%:*}
  host=$(sed -E 's|.*#\s*include\s*"hosts/([^/]+)/.*|\1|' <<<"${hit#*:*:}")
  case "$file" in
    src/hosts/"$host"/*) ;;
    tools/icon/*) [ "$host" = sdl ] || report "a host included by the icon tool: $hit" ;;
    src/hosts/*) report "one host includes another: $hit" ;;
    *) report "a host included outside src/hosts: $hit" ;;
  esac
done < <(includes 'hosts/')

# Below the hosts, each layer includes only the layers under it.
below() {
  local layer=$1 allowed=$2
  shift 2
  while IFS= read -r hit; do
    local target
    target=$(sed -E 's|.*#\s*include\s*"([^/".]+)[/.].*|\1|' <<<"${hit#*:*:}")
    case " $allowed " in
      *" $target "*) ;;
      *) report "$layer includes a layer above it or beside it: $hit" ;;
    esac
  done < <(grep -rnE '^\s*#\s*include\s*"(main|game|picture|platform|recording|checker|hosts)[/.]' \
    "$@" --include='*.h' --include='*.cpp' || true)
}
below platform "platform" src/platform
below picture "picture platform" src/picture
below game "game picture platform" src/game
below main "main game picture platform" src/main.h src/main.cpp
below recording "recording platform" src/recording
below checker "checker game picture platform" src/checker

exit $status
