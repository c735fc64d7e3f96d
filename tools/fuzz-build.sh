#!/usr/bin/env bash
# Builds fuzz targets in build-fuzz/: one clang build with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer that holds every fuzz
# target, so that the fuzzers share its libraries.
#   fuzz-build.sh TARGET...    (picture_fuzz, script_fuzz, line_input_fuzz, fuzz_seeds, pictures)
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOLDRAM_FUZZ=ON \
  -DVOLDRAM_FUZZ_LINE=ON -DVOLDRAM_SANITIZE=fuzzer-no-link,address,undefined >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "$@"
