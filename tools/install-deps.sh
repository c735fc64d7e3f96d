#!/usr/bin/env bash
# Installs the Debian packages that are missing, only those:
#   install-deps.sh play     what building and playing the game need
#   install-deps.sh web      that and what building the page needs (tools/web.sh)
#   install-deps.sh package  that and what building the Debian package needs
#   install-deps.sh windows  that and what cross-building the Windows zip needs
#   install-deps.sh windows-test  that and what its tests under Wine need
#   install-deps.sh          all that and everything the tests and benchmarks need,
#                            with the page tests' node modules
set -euo pipefail
cd "$(dirname "$0")/.."

play=(
  cmake g++ make pkg-config   # the build
  libsdl2-dev                 # the window, keys and sound
  libpng-dev                  # PNG screenshots, snapshots of the headless runner
  libgif-dev                  # the picture generator's encoder, a reference decoder in tests
  unifont                     # GNU Unifont's .hex file: the build makes the window's notes' font from it
)
web=(
  emscripten python3          # the page's build, and a server for it
)
package=(
  dpkg-dev                    # dpkg-shlibdeps: the Debian package's dependencies, read from the program
)
windows=(
  g++-mingw-w64-x86-64-posix  # the cross compiler whose threads build std::thread
  libz-mingw-w64-dev          # zlib for Windows, under libpng
  dpkg-dev zip                # apt-get source unpacks Debian's sources; the zip
  libgtest-dev                # GoogleTest's sources, built for the Windows tests
)
windows_tests=(
  wine64 xvfb xauth xdotool jwm   # the Windows program under Wine on a virtual X display
  unzip                           # the zip unpacked as a player would
)
tests=(
  imagemagick                 # a second encoder for the picture loader's cross-check
  libgtest-dev libbenchmark-dev valgrind   # tests and benchmarks
  clang libclang-rt-14-dev clang-format clang-tidy   # sanitizers, fuzzing, style checks
  llvm                        # llvm-profdata and llvm-cov for tools/coverage.sh
  xvfb xauth xdotool          # the window tests on a virtual X display
  jwm                         # a window manager there, to frame the window and take it full screen
  libx11-dev                  # the window test's tool that closes the window and reads its pixels
  x11-utils                   # xprop: the window icon test
  lintian appstream desktop-file-utils groff man-db   # the package's checks and validators
  shared-mime-info            # update-mime-database: the desktop test reads the recordings' type
  chromium                    # the page's tests in a headless browser
)

case "${1:-all}" in
  play) packages=("${play[@]}") ;;
  web) packages=("${play[@]}" "${web[@]}") ;;
  package) packages=("${play[@]}" "${package[@]}") ;;
  windows) packages=("${play[@]}" "${windows[@]}") ;;
  windows-test) packages=("${play[@]}" "${windows[@]}" "${windows_tests[@]}") ;;
  all)
    packages=("${play[@]}" "${web[@]}" "${package[@]}" "${windows[@]}" "${windows_tests[@]}"
      "${tests[@]}")
    # npm drives the page's tests; a node from elsewhere may bring its own.
    command -v npm >/dev/null || packages+=(npm)
    ;;
  *) echo "usage: install-deps.sh [play|web|package|windows|windows-test|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Another install may hold the package lock for a while.
  apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  $sudo "${apt[@]}" update -q
  $sudo "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

# The page tests' node modules, pinned by tests/web/package-lock.json.
if [ "${1:-all}" = "all" ]; then
  lock=tests/web/package-lock.json
  installed=tests/web/node_modules/.package-lock.json
  if [ ! -f "$installed" ] || [ "$lock" -nt "$installed" ]; then
    echo "Installing the page tests' node modules (npm ci in tests/web)"
    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
  fi
fi
