#!/usr/bin/env bash
# Builds the game for Windows on Debian and packs build-windows/voldram-VERSION-windows.zip:
# one folder voldram-VERSION with voldram.exe (one static GUI program), pictures\,
# README.txt and LICENSE.txt.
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
# voldram-VERSION-windows.zip, whose one top folder voldram-VERSION holds it all.
version=$(sed -n 's/^project(voldram VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt"; exit 1; }
zip_name=voldram-$version-windows.zip
rm -rf "$out/zip" "$out"/voldram-*windows.zip
stage=$out/zip/voldram-$version
mkdir -p "$stage/pictures"
x86_64-w64-mingw32-strip -o "$stage/voldram.exe" "$out/game/voldram.exe"
cp "$native"/pictures/*.gif "$stage/pictures/"
# Text files as Windows editors show them.
sed "s/@VERSION@/$version/g; s/\$/\r/" tools/windows/README.txt >"$stage/README.txt"
if [ -f LICENSE ]; then
  sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
fi
(cd "$out/zip" && zip -q -r -X "$out/$zip_name" "voldram-$version")
echo "$(du -k "$out/$zip_name" | cut -f1) KiB: $out/$zip_name"

if $run_tests; then
  step "tests under Wine"
  # The zip as a player unpacks it: one folder, named with the version.
  rm -rf "$out/unpacked"
  mkdir "$out/unpacked"
  (cd "$out/unpacked" && unzip -q "$out/$zip_name")
  [ "$(ls "$out/unpacked")" = "voldram-$version" ] || { echo "FAIL: the zip's top: $(ls "$out/unpacked")"; exit 1; }
  grep -q "^Version $version" "$out/unpacked/voldram-$version/README.txt" ||
    { echo "FAIL: README.txt names no version $version"; exit 1; }
  bash tools/windows/wine_test.sh "$out/game" "$out/unpacked/voldram-$version" "$native"
fi
echo "windows steps took $((SECONDS - started)) s"
