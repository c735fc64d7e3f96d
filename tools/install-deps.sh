#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only those missing.
#   install-deps.sh        everything, for the tests
#   install-deps.sh web    only what the page's build needs (tools/web.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

web_packages=(
  cmake g++ make pkg-config libsdl2-dev libgif-dev   # the native build, for the pictures
  emscripten python3          # the page's build, and a server for it
)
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
  emscripten chromium         # the page's build and its tests in a headless browser
)
[ "${1:-}" = "web" ] && packages=("${web_packages[@]}")
# npm drives the page's tests; a node from elsewhere may bring its own.
[ "${1:-}" != "web" ] && ! command -v npm >/dev/null && packages+=(npm)

# The page tests' node modules, pinned by tests/web/package-lock.json.
node_modules() {
  [ "${1:-}" = "web" ] && return 0
  local lock=tests/web/package-lock.json installed=tests/web/node_modules/.package-lock.json
  if [ ! -f "$installed" ] || [ "$lock" -nt "$installed" ]; then
    echo "Installing the page tests' node modules (npm ci in tests/web)"
    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  node_modules "$@"
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
node_modules "$@"
