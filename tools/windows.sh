#!/usr/bin/env bash
# Builds the game for Windows on Debian and packs build-windows/voldram-windows.zip:
# voldram.exe (one static GUI program), pictures\, README.txt and LICENSE.txt.
#   tools/windows.sh           install what is missing, build, pack
#   tools/windows.sh --test    the same, then the tests under Wine and Xvfb
# SDL2, libpng and giflib for Windows are built once from Debian's own source
# packages, GoogleTest from the sources libgtest-dev ships, and all of them kept
# in build-windows/deps; later runs reuse them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
deps=$out/deps
prefix=$deps/prefix
native=${VOLDRAM_NATIVE_BUILD:-$root/build}
toolchain=$root/tools/windows/toolchain.cmake
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
run_tests=false
[ "${1:-}" = "--test" ] && run_tests=true

step() { printf '\n=== windows: %s\n' "$*"; }
started=$SECONDS

step "packages"
if $run_tests; then bash tools/install-deps.sh windows-test; else bash tools/install-deps.sh windows; fi

# Debian's source packages through an apt configuration of our own, so the
# system's sources stay as they are: the same archive, as deb-src.
fetch_sources() {
  local apt=$deps/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$deps/src"
  local uri suite
  uri=$(grep -hoE '^(URIs:|deb) +[a-z]+://[^ ]+/debian/?( |$)' /etc/apt/sources.list \
    /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '{print $2; exit}' || true)
  uri=${uri:-http://deb.debian.org/debian}
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src $uri $suite main" >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update -qq
  (cd "$deps/src" && apt-get "${opts[@]}" source -qq "$@" >"$deps/source.log" 2>&1) ||
    { cat "$deps/source.log"; return 1; }
}

# One source folder: the package's unpacked source.
source_of() { find "$deps/src" -maxdepth 1 -type d -name "$1-*" | sort | tail -1; }

cross_cmake() { # SOURCE BUILD [options...]
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVOLDRAM_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$build.log"
  cmake --build "$build" -j "$jobs" >>"$build.log"
  cmake --install "$build" >>"$build.log"
}

deps_stamp=$prefix/.built-1
if [ ! -f "$deps_stamp" ]; then
  step "libraries for Windows, built once"
  dep_start=$SECONDS
  rm -rf "$deps"
  mkdir -p "$deps/build"
  fetch_sources libsdl2 libpng1.6 giflib
  cross_cmake "$(source_of libsdl2)" "$deps/build/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  cross_cmake "$(source_of libpng1.6)" "$deps/build/png" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
  cross_cmake "$root/tools/windows/giflib" "$deps/build/gif" -DGIFLIB_SOURCE="$(source_of giflib)"
  cross_cmake /usr/src/googletest "$deps/build/gtest" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
  touch "$deps_stamp"
  echo "libraries built in $((SECONDS - dep_start)) s"
fi

step "pictures and the headless runner, natively"
native_targets=(pictures voldram-replay voldram-icon)
if $run_tests; then
  bash tools/install-deps.sh  # the native build's window test tool
  native_targets+=(x_window_tool)
fi
cmake -S . -B "$native" -DVOLDRAM_WERROR=$werror >/dev/null
cmake --build "$native" -j "$jobs" --target "${native_targets[@]}"

step "the game for Windows"
game_start=$SECONDS
cmake -S . -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVOLDRAM_WINDOWS_PREFIX="$prefix" \
  -DVOLDRAM_HOST_ICON_TOOL="$native/tools/icon/voldram-icon" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOLDRAM_WERROR=$werror >/dev/null
cmake --build "$out/game" -j "$jobs"
echo "game built in $((SECONDS - game_start)) s"

step "the zip"
stage=$out/zip
rm -rf "$stage" "$out/voldram-windows.zip"
mkdir -p "$stage/pictures"
x86_64-w64-mingw32-strip -o "$stage/voldram.exe" "$out/game/voldram.exe"
cp "$native"/pictures/*.gif "$stage/pictures/"
# Text files as Windows editors show them.
sed 's/$/\r/' tools/windows/README.txt >"$stage/README.txt"
if [ -f LICENSE ]; then
  sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
fi
(cd "$stage" && zip -q -r -X "$out/voldram-windows.zip" .)
echo "$(du -k "$out/voldram-windows.zip" | cut -f1) KiB: $out/voldram-windows.zip"

if $run_tests; then
  step "tests under Wine"
  bash tools/windows/wine_test.sh "$out/game" "$stage" "$native"
fi
echo "windows steps took $((SECONDS - started)) s"
