#!/usr/bin/env bash
# SDL2, libpng and giflib for Windows, built from Debian's own source
# packages, and GoogleTest from the sources libgtest-dev ships: the libraries
# tools/windows.sh links the game and its tests with. Prints the folder they
# are installed in (the only line on standard output; the rest goes to
# standard error).
#
# They take minutes to build, so they are kept outside the clone, under
#   ${XDG_CACHE_HOME:-~/.cache}/voldram/windows-deps/KEY/
# where KEY is a digest of all that makes them: the source packages' files
# and versions, libgtest-dev's and the cross compiler's versions, cmake's,
# this script, the toolchain file and giflib's build file. A machine without
# that entry builds it, in a folder of its own that is renamed into place
# only when complete, so an entry cut short is never used; runs at the same
# time take turns.
# `rm -rf ~/.cache/voldram/windows-deps` clears them all.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
cache=${XDG_CACHE_HOME:-$HOME/.cache}/voldram/windows-deps
toolchain=$root/tools/windows/toolchain.cmake
jobs=$(nproc)
sources=(libsdl2 libpng1.6 giflib)
say() { printf '%s\n' "$*" >&2; }

# Debian's source packages through an apt configuration of our own, so the
# system's sources stay as they are: the same archive, as deb-src. Its lists
# are kept in the cache and brought up to date on each run.
mkdir -p "$cache"
# One run at a time builds or updates the cache; another waits for it here.
exec 9>"$cache/.lock"
flock 9
rm -rf "$cache"/.building-*  # left by runs that were stopped
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
uri=$(grep -hoE '^(URIs:|deb) +[a-z]+://[^ ]+/debian/?( |$)' /etc/apt/sources.list \
  /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null |
  awk '{print $2; exit}' || true)
uri=${uri:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
echo "deb-src $uri $suite main" >"$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
if ! apt-get "${apt_opts[@]}" update -qq >"$apt_dir/update.log" 2>&1; then
  # Offline, lists from an earlier run still name the sources (and the key).
  ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1 || { cat "$apt_dir/update.log" >&2; exit 1; }
  say "windows libraries: the source lists could not be updated; using the last ones"
fi
# The files apt-get source would fetch, with their sizes and checksums.
uris=$(apt-get "${apt_opts[@]}" source --print-uris -qq "${sources[@]}") ||
  { say "windows libraries: no sources found for ${sources[*]}"; exit 1; }

version_of() { dpkg-query -W -f='${Package} ${Version}\n' "$@"; }
key=$(
  {
    echo "$uris" | awk '{ print $2, $3, $4 }'
    version_of libgtest-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
    x86_64-w64-mingw32-g++-posix --version | head -1
    cmake --version | head -1
    cat tools/windows/deps.sh "$toolchain" tools/windows/giflib/CMakeLists.txt
  } | sha256sum | cut -c1-16
)
entry=$cache/$key
stamp=$entry/prefix/.built

if [ -f "$stamp" ]; then
  say "windows libraries: reusing $entry"
  echo "$entry/prefix"
  exit 0
fi
# An entry without its stamp (copied or damaged by hand) is built again.
rm -rf "$entry"

started=$SECONDS
say "windows libraries: building them into $entry (once for these sources and tools)"
work=$(mktemp -d "$cache/.building-$key-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Built at the entry's own path and installed beneath the work folder, so
# that the paths written into the libraries' config files are the entry's.
prefix=$entry/prefix
staged=$work/staged$prefix
mkdir -p "$work/src" "$work/build"
(cd "$work/src" && apt-get "${apt_opts[@]}" source -qq "${sources[@]}" >"$work/source.log" 2>&1) ||
  { cat "$work/source.log" >&2; exit 1; }
source_of() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | sort | tail -1; }

cross_cmake() { # NAME SOURCE [options...]
  local name=$1 source=$2 build=$work/build/$1
  shift 2
  say "windows libraries: $name"
  {
    cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVOLDRAM_WINDOWS_PREFIX="$staged" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
      cmake --build "$build" -j "$jobs" &&
      DESTDIR=$work/staged cmake --install "$build"
  } >"$build.log" 2>&1 || { tail -40 "$build.log" >&2; say "windows libraries: $name failed"; exit 1; }
}
cross_cmake sdl2 "$(source_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cross_cmake png "$(source_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF
cross_cmake gif "$root/tools/windows/giflib" -DGIFLIB_SOURCE="$(source_of giflib)"
cross_cmake gtest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
echo "$key" >"$staged/.built"

# Into place in one rename.
mkdir "$work/entry"
mv "$staged" "$work/entry/prefix"
mv -T "$work/entry" "$entry"
say "windows libraries: built in $((SECONDS - started)) s"
echo "$prefix"
