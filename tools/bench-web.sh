#!/usr/bin/env bash
# The page's benchmark: builds the site and, beside it, the least page that
# shows one frame with emscripten (the floor of this machine), then measures
# the site's bytes, how soon each shows its first frame (the game's as a
# ratio to the floor), the game's first frame over a throttled link, and its
# CPU at a waiting screen, in headless Chromium on 127.0.0.1 with no cache.
#   bash tools/bench-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/web.sh --build-only >/dev/null
source tools/web-env.sh
mkdir -p build-web/floor
emcc -O2 -sENVIRONMENT=web bench/web_floor/floor.cpp -o build-web/floor/floor.js
cp bench/web_floor/index.html build-web/floor/
cd tests/web
node bench_web.mjs ../../build-web/site ../../build-web/floor
