#!/usr/bin/env bash
# Makes the README's screenshots with the scripted runner and the generated
# pictures: the title, a battle screen and a drawn scene of the final stage;
# and the contact sheet of all 35 pictures, docs/pictures.png.
#   tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
cmake --build "$build" -j "$(nproc)" --target voldram-replay voldram-picgen-sheet pictures >/dev/null
out=$(mktemp -d)
cd "$build/pictures"
"$build/voldram-replay" --start-time 12:00:00.00 --snapshots "$out" <<'SCRIPT' >/dev/null || true
snap title
key Space
key Space
snap battle
type 5
key Enter
type 3
key Enter
type 3
key Enter
key Space
key Space
key Space
type 5
key Enter
type 3
key Enter
type 3
key Enter
key Space
key Space
type 5
key Enter
type 3
key Enter
type 3
key Enter
type 4
key Enter
type 4
key Enter
key Space
key Space
key Space
type 3
key Enter
snap final-stage
SCRIPT
cd - >/dev/null
mkdir -p docs/screenshots
for name in title battle final-stage; do
  cp "$out/$name.png" "docs/screenshots/$name.png"
done
rm -rf "$out"
"$build/tools/picgen/voldram-picgen-sheet" docs/pictures.png "$build/pictures"
echo "screenshots written to docs/screenshots/, the contact sheet to docs/pictures.png"
