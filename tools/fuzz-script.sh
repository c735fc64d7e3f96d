#!/usr/bin/env bash
# Fuzzes the event script's parser and its replay with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer for a bounded time, from the
# seed corpus of real recordings in tests/fuzz/corpus/script, in the
# generated pictures. Fails on any crash, leak, sanitizer report, input that
# runs longer than the time-out or memory past the limit. The target plays
# in the pictures' folder: its corpus folders are given whole.
#   tools/fuzz-script.sh [SECONDS]    (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=build-fuzz

bash tools/fuzz-build.sh script_fuzz pictures

# New inputs go to a scratch corpus, so the seeds in the tree stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
VOLDRAM_FUZZ_PICTURES=$(realpath "$build/pictures") \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/tests/fuzz/script_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
  -max_len=65536 -artifact_prefix="$work/" -print_final_stats=1 \
  "$work" "$PWD/tests/fuzz/corpus/script" || {
    status=$?
    mkdir -p "$build/findings"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$build/findings/" 2>/dev/null || true
    echo "script fuzzer failed (status $status); its findings are in $build/findings/" >&2
    exit "$status"
  }
