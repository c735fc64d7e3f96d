#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every
# test: the plain build, style checks, a sanitizer build, the threading tests
# under ThreadSanitizer and the fuzzers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

step() { printf '\n=== %s (at %d s)\n' "$*" "$SECONDS"; }

step "build and test"
cmake -S . -B build -DVOLDRAM_WERROR=$werror >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

step "formatting and static checks"
bash tools/checks/style.sh build

step "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DVOLDRAM_WERROR=$werror -DVOLDRAM_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

if [ -f tests/host/CMakeLists.txt ]; then
  step "ThreadSanitizer on the window host's threads"
  cmake -S . -B build-tsan -DVOLDRAM_WERROR=$werror -DVOLDRAM_SANITIZE=thread >/dev/null
  cmake --build build-tsan -j "$jobs" --target threads_tests
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threads
fi

for fuzz in tools/fuzz.sh tools/fuzz-line.sh tools/fuzz-script.sh; do
  if [ -f "$fuzz" ]; then
    step "fuzzing: $fuzz"
    bash "$fuzz"
  fi
done

if [ -f tools/windows.sh ]; then
  step "the Windows build, tested under Wine"
  bash tools/windows.sh --test
fi

step "done"
