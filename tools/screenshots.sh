#!/usr/bin/env bash
# Makes the README's screenshots with the scripted runner and the generated
# pictures: the title, a battle screen and a drawn scene of the final stage;
# the contact sheet of all 35 pictures, docs/pictures.png; and the sheets of
# docs/PICTURE-PACKS.md (the battle pictures, the example pack by night).
#   tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
cmake --build "$build" -j "$(nproc)" --target voldram-replay voldram-picgen-sheet pictures night_pack >/dev/null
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
sheet() { "$build/tools/picgen/voldram-picgen-sheet" "$@" --columns 4; }
sheet docs/packs/battle-pictures.png "$build/pictures" battle1.gif battle2.gif battle3.gif endbatt.gif
sheet docs/packs/night-pack.png "$build/packs/night" battle1.gif tankatk1.gif battle2.gif combo2.gif \
  battle3.gif enemys3.gif cannons3.gif endbatt.gif
sheet docs/packs/between-battles.png "$build/pictures" map2.gif win1.gif upgrade.gif lose1.gif
echo "screenshots written to docs/screenshots/, the contact sheets to docs/pictures.png and docs/packs/"
