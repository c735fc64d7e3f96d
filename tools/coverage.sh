#!/usr/bin/env bash
# Source-based coverage of the fuzz targets' replays (clang's
# -fprofile-instr-generate): each target replays its seeds, the tree's and
# the generated ones, and any corpus folder given; then the line and branch
# coverage of every file of src/picture/, src/recording/ and src/checker/ is
# printed, and an HTML report written to build-coverage/report/index.html.
#   tools/coverage.sh [--picture DIR]... [--script DIR]... [--line DIR]... [--checker DIR]...
#   (a folder a fuzz run kept, say build-fuzz/corpus/picture)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-coverage
jobs=$(nproc)

picture=(tests/fuzz/corpus/picture "$build/tests/fuzz/seeds/picture")
script=(tests/fuzz/corpus/script "$build/tests/fuzz/seeds/script")
line=(tests/fuzz_line/corpus)
checker=(tests/fuzz/corpus/checker "$build/tests/fuzz/seeds/checker")
while [ $# -gt 0 ]; do
  case "$1" in
    --picture) picture+=("$2"); shift 2 ;;
    --script) script+=("$2"); shift 2 ;;
    --line) line+=("$2"); shift 2 ;;
    --checker) checker+=("$2"); shift 2 ;;
    *) echo "usage: tools/coverage.sh [--picture DIR]... [--script DIR]... [--line DIR]... [--checker DIR]..." >&2; exit 2 ;;
  esac
done

llvm_tool() {
  for name in "$1" "$1-14" "$1-15" "$1-16"; do
    if command -v "$name" >/dev/null; then echo "$name"; return; fi
  done
  echo "tools/coverage.sh: $1 not found (it comes with llvm)" >&2
  exit 1
}
profdata=$(llvm_tool llvm-profdata)
cov=$(llvm_tool llvm-cov)

flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
# The picture generator runs in the build: its profile is not wanted.
LLVM_PROFILE_FILE=/dev/null cmake --build "$build" -j "$jobs" --target \
  picture_fuzz_replay script_fuzz_replay line_input_fuzz_replay checker_fuzz_replay fuzz_seeds \
  pictures >/dev/null

profiles="$PWD/$build/profiles"
rm -rf "$profiles" "$build/report"
mkdir -p "$profiles"
replay() {
  local program=$1
  shift
  LLVM_PROFILE_FILE="$profiles/$(basename "$program")-%p.profraw" \
    VOLDRAM_FUZZ_PICTURES=$(realpath "$build/pictures") "$program" "$@" >/dev/null
}
replay "$build/tests/fuzz/picture_fuzz_replay" "${picture[@]}"
replay "$build/tests/fuzz/script_fuzz_replay" "${script[@]}"
replay "$build/tests/fuzz_line/line_input_fuzz_replay" "${line[@]}"
replay "$build/tests/fuzz/checker_fuzz_replay" "${checker[@]}"
# The targets' own entries (LLVMFuzzerTestOneInput, main) differ from one
# program to the next and are not reported: the warning about them is dropped.
"$profdata" merge -sparse "$profiles"/*.profraw -o "$build/replays.profdata" 2>&1 |
  { grep -v "functions have mismatched data" >&2 || true; }

objects=("$build/tests/fuzz/picture_fuzz_replay"
  -object "$build/tests/fuzz/script_fuzz_replay"
  -object "$build/tests/fuzz_line/line_input_fuzz_replay"
  -object "$build/tests/fuzz/checker_fuzz_replay")
sources=(src/picture src/recording src/checker)
{ "$cov" show -format=html -output-dir="$build/report" -show-branches=count \
  -instr-profile="$build/replays.profdata" "${objects[@]}" "${sources[@]}" 2>&1 |
  { grep -v "functions have mismatched data" >&2 || true; }; }
# Per file: lines, then branches, each as covered of all.
"$cov" export -summary-only -instr-profile="$build/replays.profdata" "${objects[@]}" \
  "${sources[@]}" 2>/dev/null | jq -r --arg root "$PWD/" '
    .data[0].files[] | . as $f | $f.summary as $s
    | [($f.filename | ltrimstr($root)),
       "lines \($s.lines.covered)/\($s.lines.count) (\($s.lines.percent * 10 | round / 10) %)",
       "branches \($s.branches.covered)/\($s.branches.count) (\(if $s.branches.count == 0 then 100 else $s.branches.percent * 10 | round / 10 end) %)"]
    | @tsv' | column -t -s $'\t'
echo "report: $build/report/index.html"
