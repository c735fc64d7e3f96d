#!/usr/bin/env bash
# Fuzzes the picture checker with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer for a bounded time: folders of the game's
# pictures and other files under near and odd names, from the seeds in
# tests/fuzz/corpus/checker and the generated ones. Fails on any crash,
# leak, sanitizer report, report that names no file, or input that runs
# longer than the time-out.
#   tools/fuzz-checker.sh [SECONDS] [--jobs N] [--keep DIR]    (30 s, one job, no corpus kept)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/fuzz-options.sh
build=build-fuzz

bash tools/fuzz-build.sh checker_fuzz fuzz_seeds pictures
VOLDRAM_FUZZ_PICTURES=$(realpath "$build/pictures") \
  bash tools/fuzz-run.sh "$build/tests/fuzz/checker_fuzz" "$seconds" "$jobs" "$keep" \
  -timeout=10 -rss_limit_mb=2048 -max_len=4096 -- \
  tests/fuzz/corpus/checker "$build/tests/fuzz/seeds/checker"
