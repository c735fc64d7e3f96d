#!/usr/bin/env bash
# Builds the site with emscripten and runs the page tests on it.
#   web_test.sh BUILD_WEB PICTURES ICONS VOLDRAM_REPLAY [PACK]
set -euo pipefail
here=$(realpath "$(dirname "$0")")
build_web=$(realpath -m "$1")
pictures=$(realpath "$2")
icons=$(realpath "$3")
replay=$(realpath "$4")
pack=${5:+$(realpath "$5")}
skip=77

missing() {
  if [ "${CI:-}" = "true" ]; then echo "FAIL: $1 is missing"; exit 1; fi
  echo "SKIP: $1 is missing (tools/install-deps.sh installs it)"
  exit $skip
}
command -v emcmake >/dev/null || missing "emscripten"
command -v node >/dev/null || missing "node"
command -v chromium >/dev/null || [ -n "${VOLDRAM_CHROMIUM:-}" ] || missing "chromium"
[ -d "$here/node_modules/puppeteer-core" ] || missing "puppeteer-core (npm ci in tests/web)"

source "$here/../../tools/web-env.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
{
  emcmake cmake -S "$here/../.." -B "$build_web" -DCMAKE_BUILD_TYPE=Release \
    -DVOLDRAM_WEB_PICTURES="$pictures" -DVOLDRAM_WEB_ICONS="$icons" && cmake --build "$build_web" -j 2
} >"$log" 2>&1 || { cat "$log"; echo "FAIL: the site did not build"; exit 1; }
cd "$here"
node "${VOLDRAM_PAGE_TEST:-page_test.mjs}" "$build_web/site" "$replay" ${pack:+"$pack"}
