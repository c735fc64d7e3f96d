#!/usr/bin/env bash
# Builds the game's site into build-web/site and serves it at
# http://127.0.0.1:8080/ until stopped.
#   bash tools/web.sh [--build-only]
# The site is static: build-web/site can be put on any web host as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
case "${1:-}" in
  --build-only) build_only=true ;;
  "") ;;
  *) echo "usage: bash tools/web.sh [--build-only]" >&2; exit 2 ;;
esac
bash tools/install-deps.sh web
source tools/web-env.sh

# The pictures and the tab's icon come from the native build's generators.
native=${VOLDRAM_NATIVE_BUILD:-build}
cmake -S . -B "$native" >/dev/null
cmake --build "$native" -j 4 --target pictures icons
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DVOLDRAM_WEB_PICTURES="$(realpath "$native")/pictures" \
  -DVOLDRAM_WEB_ICONS="$(realpath "$native")/icons/web" >/dev/null
cmake --build build-web -j 4
echo "The site: build-web/site"
$build_only && exit 0

echo "Serving it at http://127.0.0.1:8080/ (Ctrl+C stops)"
exec python3 -m http.server 8080 --bind 127.0.0.1 --directory build-web/site
