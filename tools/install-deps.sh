#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only those missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config   # the build
  libsdl2-dev                 # the window, keys and sound
  libpng-dev                  # screen snapshots
  libgif-dev                  # the picture generator's encoder, a reference decoder in tests
  imagemagick                 # a second encoder for the picture loader's cross-check
  libgtest-dev libbenchmark-dev valgrind   # tests and benchmarks
  clang libclang-rt-14-dev clang-format clang-tidy   # sanitizers, fuzzing, style checks
  xvfb xauth xdotool          # the window tests on a virtual X display
  jwm                         # a window manager there, to frame the window and take it full screen
  libx11-dev                  # the window test's tool that closes the window and reads its pixels
  x11-utils                   # xprop: the window icon test
  dpkg-dev fakeroot lintian   # the Debian package: its dependencies, its build and its check
  appstream desktop-file-utils groff man-db   # the metainfo, desktop entry and manual page validators
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
