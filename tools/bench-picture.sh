#!/usr/bin/env bash
# The picture loader against giflib on the same files, made at run time by
# giflib's encoder: instructions per pixel counted by callgrind (stable on a
# busy machine), then times and their ratio from the Google Benchmark.
#   tools/bench-picture.sh [BUILD_DIR]     (default build; configured if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
times=5

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target picture-count >/dev/null
cmake --build "$build" -j "$(nproc)" --target picture_bench >/dev/null 2>&1 || true

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/picture-count" make "$work" >"$work/pictures.txt"

# Instructions of `times` readings of FILE by WHO (ours or giflib), counted
# only inside the measured call; lazy binding is done up front.
count() {
  local who=$1 file=$2 out="$work/callgrind.$1"
  LD_BIND_NOW=1 valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect="bench_run_$who" "$build/bench/picture-count" "$who" "$file" "$times" \
    >/dev/null 2>&1
  awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

echo "instructions per pixel (callgrind, whole file read, $times runs each)"
printf '%-16s %9s %10s %10s %8s\n' picture pixels ours giflib giflib/ours
while read -r name pixels; do
  ours=$(count ours "$work/$name")
  theirs=$(count giflib "$work/$name")
  awk -v n="$name" -v p="$pixels" -v o="$ours" -v g="$theirs" -v t="$times" 'BEGIN {
    printf "%-16s %9d %10.2f %10.2f %8.2f\n", n, p, o / t / p, g / t / p, g / o }'
done <"$work/pictures.txt"

if [ -x "$build/bench/picture_bench" ]; then
  echo
  echo "time (Google Benchmark; both/ runs the two in turn in the same iterations)"
  "$build/bench/picture_bench" --benchmark_min_time=0.2
fi
