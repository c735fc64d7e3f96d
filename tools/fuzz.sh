#!/usr/bin/env bash
# Fuzzes the picture loader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer for a bounded time, from the seed corpus in
# tests/fuzz/corpus/picture. Fails on any crash, leak, sanitizer report or
# input that runs longer than the time-out.
#   tools/fuzz.sh [SECONDS]    (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=build-fuzz

bash tools/fuzz-build.sh picture_fuzz

# New inputs go to a scratch corpus, so the seeds in the tree stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/tests/fuzz/picture_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="$work/" -print_final_stats=1 \
  "$work" tests/fuzz/corpus/picture || {
    status=$?
    mkdir -p "$build/findings"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$build/findings/" 2>/dev/null || true
    echo "picture fuzzer failed (status $status); its findings are in $build/findings/" >&2
    exit "$status"
  }
