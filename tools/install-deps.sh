#!/usr/bin/env bash
# Installs the Debian packages that are missing, only those:
#   install-deps.sh play     what building and playing the game need
#   install-deps.sh package  that and what building the Debian package needs
#   install-deps.sh          all that and everything the tests and benchmarks need
set -euo pipefail

play=(
  cmake g++ make pkg-config   # the build
  libsdl2-dev                 # the window, keys and sound
  libpng-dev                  # PNG screenshots, snapshots of the headless runner
  libgif-dev                  # the picture generator's encoder, a reference decoder in tests
)
package=(
  dpkg-dev                    # dpkg-shlibdeps: the Debian package's dependencies, read from the program
)
tests=(
  imagemagick                 # a second encoder for the picture loader's cross-check
  libgtest-dev libbenchmark-dev valgrind   # tests and benchmarks
  clang libclang-rt-14-dev clang-format clang-tidy   # sanitizers, fuzzing, style checks
  xvfb xauth xdotool          # the window tests on a virtual X display
  jwm                         # a window manager there, to frame the window and take it full screen
  libx11-dev                  # the window test's tool that closes the window and reads its pixels
  x11-utils                   # xprop: the window icon test
  lintian appstream desktop-file-utils groff man-db   # the package's checks and validators
)

case "${1:-all}" in
  play) packages=("${play[@]}") ;;
  package) packages=("${play[@]}" "${package[@]}") ;;
  all) packages=("${play[@]}" "${package[@]}" "${tests[@]}") ;;
  *) echo "usage: install-deps.sh [play|package|all]" >&2; exit 2 ;;
esac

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
