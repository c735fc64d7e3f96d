#!/usr/bin/env bash
# Fuzzes the event script's readers, its parser and its replay with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer for a
# bounded time, with its token dictionary, from the real recordings in
# tests/fuzz/corpus/script and the generated seeds (scripts at and past the
# reader's limits, each way a line is refused or a replay goes astray), in
# the generated pictures. Fails on any crash, leak, sanitizer report, input
# that runs longer than the time-out or memory past the limit.
#   tools/fuzz-script.sh [SECONDS] [--jobs N] [--keep DIR]    (30 s, one job)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/fuzz-options.sh
build=build-fuzz

bash tools/fuzz-build.sh script_fuzz fuzz_seeds pictures
VOLDRAM_FUZZ_PICTURES=$(realpath "$build/pictures") \
  bash tools/fuzz-run.sh "$build/tests/fuzz/script_fuzz" "$seconds" "$jobs" "$keep" \
  -timeout=10 -rss_limit_mb=2048 -max_len=65536 -dict="$PWD"/tests/fuzz/script.dict -- \
  tests/fuzz/corpus/script "$build/tests/fuzz/seeds/script"
