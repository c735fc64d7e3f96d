#!/usr/bin/env bash
# Builds the Debian package: configures a build folder with Debian's layout
# for games (the program in usr/games, its data in usr/share/games/voldram),
# builds only what the package holds, and runs cpack there; the package is
# the same, byte for byte, from the same commit (SOURCE_DATE_EPOCH).
#   tools/package.sh [BUILD_FOLDER]     (default: build-deb)
# The package is written into the build folder as voldram_VERSION_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-deb}
# The tests, which run this too, install nothing themselves.
[ -n "${VOLDRAM_NO_INSTALL:-}" ] || bash tools/install-deps.sh package

# Debian's hardening flags, as its own packages are built with.
flags="-O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games \
  -DCMAKE_CXX_FLAGS_RELEASE="$flags" -DCMAKE_C_FLAGS_RELEASE="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" \
  -DCMAKE_STRIP="$PWD/tools/package/strip.sh" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target installed-files
rm -f "$dir"/voldram_*_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/voldram_*_*.deb)
# The same commit gives the same bytes: CPack dates the files as they were
# built and the archive's members now, so the package is packed again by
# dpkg-deb with everything dated at SOURCE_DATE_EPOCH, the last commit's time
# unless given.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || true)
fi
if [ -n "$SOURCE_DATE_EPOCH" ]; then
  export SOURCE_DATE_EPOCH
  tree=$dir/deb-tree
  rm -rf "$tree"
  dpkg-deb -R "$deb" "$tree"
  # dpkg-deb lowers later dates to it; earlier ones are set to it here.
  find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group --build "$tree" "$deb" >/dev/null
  rm -rf "$tree"
else
  echo "no SOURCE_DATE_EPOCH and no git history: the package is dated now" >&2
fi
echo "$deb"
