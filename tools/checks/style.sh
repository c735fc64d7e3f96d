#!/usr/bin/env bash
# Formatting and clang-tidy over the project's own sources; fails on any finding.
#   style.sh BUILD_DIR   (a configured build with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}

mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests tools bench -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror "${sources[@]}"

mapfile -t checked < <(printf '%s\n' "${sources[@]}" | grep -E '^src/.*\.cpp$')
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${checked[@]}" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u
  echo "clang-tidy found problems (full log: $build/clang-tidy.log)" >&2
  exit 1
}
echo "formatting and clang-tidy: clean"
