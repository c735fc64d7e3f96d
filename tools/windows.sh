#!/usr/bin/env bash
# Builds the game for Windows on Debian and packs build-windows/voldram-VERSION-windows.zip:
# one folder voldram-VERSION with voldram.exe (one static GUI program), pictures\,
# README.txt and LICENSE.txt.
#   tools/windows.sh           install what is missing, build, pack
#   tools/windows.sh --test    the same, then the tests under Wine and Xvfb
# SDL2, libpng and giflib for Windows are built from Debian's own source
# packages, GoogleTest from the sources libgtest-dev ships, by
# tools/windows/deps.sh, which keeps them in a cache outside the clone
# (~/.cache/voldram/windows-deps) that later runs reuse.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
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

step "libraries for Windows"
prefix=$(bash tools/windows/deps.sh)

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
# A build made against other libraries starts afresh, so that none of theirs stays found.
if [ "$(cat "$out/game/.libraries" 2>/dev/null)" != "$prefix" ]; then
  rm -rf "$out/game"
  mkdir -p "$out/game"
  echo "$prefix" >"$out/game/.libraries"
fi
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
# The game's licence, and that of the font of its notes (the build writes both).
sed 's/$/\r/' "$out/game/copyright" >"$stage/LICENSE.txt"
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
