#!/usr/bin/env bash
# The page's benchmark: builds the site, then measures its bytes, how soon
# the page shows its first frame and the title, and its CPU at a waiting
# screen, in headless Chromium on 127.0.0.1 with the cache off.
#   bash tools/bench-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/web.sh --build-only >/dev/null
cd tests/web
node bench_web.mjs ../../build-web/site
