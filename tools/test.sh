#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every
# test: the plain build, style checks, a sanitizer build, the threading tests
# under ThreadSanitizer, the fuzzers for a bounded time, and the Windows build
# under Wine.
#
# The Windows build (its libraries, then the game and the zip) only compiles
# and waits for nothing, so it runs beside the other steps at the lowest
# priority: it takes the cores while they wait on Xvfb, the browser or a
# fuzzer's one thread. Its output goes to build-windows/*.log, shown at its
# step; its tests under Wine run last, in the foreground.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

step() { printf '\n=== %s (at %d s)\n' "$*" "$SECONDS"; }

background=()
stop_background() {
  local pid
  for pid in "${background[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap stop_background EXIT
# LOG COMMAND...: started in a session of its own (so that it can be stopped
# whole), niced; its process id is in $started. Where the kernel groups each
# session for the scheduler (autogroup), the group is niced too: else the
# new session takes half the cores whatever its processes' nice.
beside() {
  local log=$1
  shift
  setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null || true; exec nice -n 19 "$@"' \
    beside "$@" >"$log" 2>&1 </dev/null &
  started=$!
  background+=("$started")
}
# PID LOG WHAT: waits for a job started by beside, shows its log and fails
# with it.
finish() {
  local status=0 pid others=()
  wait "$1" || status=$?
  for pid in "${background[@]}"; do [ "$pid" = "$1" ] || others+=("$pid"); done
  background=("${others[@]}")
  cat "$2"
  [ "$status" -eq 0 ] || { echo "FAIL: $3 (status $status; log: $2)"; exit "$status"; }
}

windows=false
[ -f tools/windows.sh ] && windows=true
if $windows; then
  # What the Windows libraries need first, so that they build while the rest installs.
  bash tools/install-deps.sh windows
  mkdir -p build-windows
  beside build-windows/libraries.log bash tools/windows/deps.sh
  libraries=$started
fi
bash tools/install-deps.sh

step "build and test"
cmake -S . -B build -DVOLDRAM_WERROR=$werror >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

step "formatting and static checks"
bash tools/checks/style.sh build

if $windows; then
  # The native build is done: its pictures and icon tool are there for the
  # Windows build, which takes its libraries as soon as they are built.
  beside build-windows/build.log bash tools/windows.sh
  windows_build=$started
fi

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

for fuzz in tools/fuzz.sh tools/fuzz-line.sh tools/fuzz-script.sh tools/fuzz-checker.sh; do
  if [ -f "$fuzz" ]; then
    step "fuzzing: $fuzz"
    bash "$fuzz"
  fi
done

if $windows; then
  step "the Windows build, tested under Wine"
  echo "--- its libraries, built beside the steps above:"
  finish "$libraries" build-windows/libraries.log "the Windows libraries"
  echo "--- the game and the zip, built beside the steps above:"
  finish "$windows_build" build-windows/build.log "the Windows build"
  echo "--- the tests:"
  bash tools/windows.sh --test
fi

step "done"
