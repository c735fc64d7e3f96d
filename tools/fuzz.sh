#!/usr/bin/env bash
# Fuzzes the picture loader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer for a bounded time, with its GIF dictionary,
# from the seeds in tests/fuzz/corpus/picture and the generated ones. Each
# input is also read with the picture checker's notes and by the literal
# decoder of the tests. Fails on any crash, leak, sanitizer report,
# difference, or input that runs longer than the time-out.
#   tools/fuzz.sh [SECONDS] [--jobs N] [--keep DIR]    (30 s, one job, no corpus kept)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/fuzz-options.sh
build=build-fuzz

bash tools/fuzz-build.sh picture_fuzz fuzz_seeds
bash tools/fuzz-run.sh "$build/tests/fuzz/picture_fuzz" "$seconds" "$jobs" "$keep" \
  -timeout=10 -rss_limit_mb=2048 -max_len=65536 -dict="$PWD"/tests/fuzz/picture.dict -- \
  tests/fuzz/corpus/picture "$build/tests/fuzz/seeds/picture"
