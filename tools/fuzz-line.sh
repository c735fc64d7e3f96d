#!/usr/bin/env bash
# Builds the line editor's fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (beside the other fuzz targets),
# and runs it on its seed corpus for a bounded time (30 seconds unless given).
#   fuzz-line.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=build-fuzz

bash tools/fuzz-build.sh line_input_fuzz

found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/tests/fuzz_line/line_input_fuzz" -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 \
  -artifact_prefix="$build/" "$found" tests/fuzz_line/corpus
