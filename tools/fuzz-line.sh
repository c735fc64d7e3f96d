#!/usr/bin/env bash
# Fuzzes the line editor and the number reader with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer for a bounded time, with
# its token dictionary, from the seeds in tests/fuzz_line/corpus.
#   tools/fuzz-line.sh [SECONDS] [--jobs N] [--keep DIR]    (30 s, one job)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/fuzz-options.sh
build=build-fuzz

bash tools/fuzz-build.sh line_input_fuzz
bash tools/fuzz-run.sh "$build/tests/fuzz_line/line_input_fuzz" "$seconds" "$jobs" "$keep" \
  -max_len=2048 -dict="$PWD"/tests/fuzz_line/line.dict -- tests/fuzz_line/corpus
