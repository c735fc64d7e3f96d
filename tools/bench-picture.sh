#!/usr/bin/env bash
# The picture loader beside Wuffs's GIF decoder (built from
# ../shared/peers/wuffs/ when that folder is there), giflib and the loader as
# it was before, on the game's 35 pictures and the benchmark's own kinds,
# held in memory, in one process: per picture and for the whole set, ns per
# pixel (median of alternating rounds) and the others' time over ours.
#   tools/bench-picture.sh [BUILD_DIR] [--rounds N] [--core C] [--instructions]
# --core runs it on that one core (taskset), steadier on a busy machine;
# --instructions adds instructions per pixel counted by callgrind for ours
# and giflib on the benchmark's own kinds (slow, but stable).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
rounds=21
core=
instructions=0
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --instructions) instructions=1; shift ;;
    *) build=$1; shift ;;
  esac
done

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target picture-race pictures >/dev/null
run=("$build/bench/picture-race" --rounds "$rounds" "$build/pictures")
if [ -n "$core" ]; then run=(taskset -c "$core" "${run[@]}"); fi
"${run[@]}"

[ "$instructions" = 1 ] || exit 0
cmake --build "$build" -j "$(nproc)" --target picture-count >/dev/null
times=5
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

echo
echo "instructions per pixel (callgrind, whole file read from disk, $times runs each)"
printf '%-16s %9s %10s %10s %8s\n' picture pixels ours giflib giflib/ours
while read -r name pixels; do
  ours=$(count ours "$work/$name")
  theirs=$(count giflib "$work/$name")
  awk -v n="$name" -v p="$pixels" -v o="$ours" -v g="$theirs" -v t="$times" 'BEGIN {
    printf "%-16s %9d %10.2f %10.2f %8.2f\n", n, p, o / t / p, g / t / p, g / o }'
done <"$work/pictures.txt"
