#!/usr/bin/env bash
# Fails when an include crosses the layers: SDL only inside the window host,
# emscripten only inside the page's host, host implementations only inside
# the platform's host folder. Tests may
# drive the hosts, so only src/ and tools/ are checked.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

status=0
report() {
  echo "layer check: $1" >&2
  status=1
}

while IFS= read -r hit; do
  case "$hit" in
    src/platform/host/sdl/*) ;;
    *) report "SDL included outside src/platform/host/sdl: $hit" ;;
  esac
done < <(grep -rnE '^\s*#\s*include\s*[<"]SDL' src tools --include='*.h' --include='*.cpp' || true)

while IFS= read -r hit; do
  case "$hit" in
    src/platform/host/web/*) ;;
    *) report "emscripten included outside src/platform/host/web: $hit" ;;
  esac
done < <(grep -rnE '^\s*#\s*include\s*[<"]emscripten' src tools --include='*.h' --include='*.cpp' || true)

while IFS= read -r hit; do
  case "$hit" in
    src/platform/host/*) ;;
    *) report "a host included outside src/platform/host: $hit" ;;
  esac
done < <(grep -rnE '^\s*#\s*include\s*"platform/host/' src tools --include='*.h' --include='*.cpp' || true)

exit $status
