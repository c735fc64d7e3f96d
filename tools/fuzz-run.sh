#!/usr/bin/env bash
# Runs one libFuzzer program for a bounded time from its seed folders, for
# tools/fuzz.sh, fuzz-script.sh and fuzz-line.sh. New inputs go to a scratch
# corpus, so the seeds stay as they are, unless --keep names a folder for
# them (which tools/coverage.sh can replay). Fails on any crash, leak,
# sanitizer report, input that runs longer than the time-out or memory past
# the limit, and copies what it found to build-fuzz/findings/.
#   fuzz-run.sh PROGRAM SECONDS JOBS KEEP [OPTION...] -- SEEDS...
# JOBS above 1 runs that many fuzzers side by side (libFuzzer's -jobs), each
# for SECONDS, with their logs in build-fuzz/logs/PROGRAM/; KEEP is a folder
# or "".
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build-fuzz
program=$(realpath "$1")
seconds=$2
jobs=$3
keep=$4
shift 4
options=()
while [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
shift
# Absolute paths: the script target changes its directory at its first input.
seeds=()
for folder in "$@"; do seeds+=("$(realpath "$folder")"); done

artifacts=$(mktemp -d)
trap 'rm -rf "$artifacts" "${scratch:-}"' EXIT
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  corpus=$(realpath "$keep")
else
  scratch=$(mktemp -d)
  corpus=$scratch
fi
if [ "$jobs" -gt 1 ]; then
  # Each job writes its log fuzz-N.log in the current directory.
  options+=(-jobs="$jobs" -workers="$jobs")
  logs=$build/logs/$(basename "$program")
  mkdir -p "$logs"
  cd "$logs"
fi
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$program" -max_total_time="$seconds" -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "${options[@]}" "$corpus" "${seeds[@]}" || {
    status=$?
    mkdir -p "$build/findings"
    cp "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-* \
      "$build/findings/" 2>/dev/null || true
    echo "$(basename "$program") failed (status $status); its findings are in $build/findings/" >&2
    if [ "$jobs" -gt 1 ]; then echo "the jobs' logs are in $logs/" >&2; fi
    exit "$status"
  }
