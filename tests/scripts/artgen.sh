#!/bin/bash
# The texture generator: two runs give byte-identical files (fixed seeds),
# every texture the game loads is among them, and each PVR reads back with
# the game's decoder through the pvr tool.
# Arguments: release build folder, source folder.
set -u
ARTGEN="$1/tools/artgen"
PVR="$1/tools/pvr"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$WORK/a" "$WORK/b"
"$ARTGEN" "$WORK/a" || fail "first run"
"$ARTGEN" "$WORK/b" || fail "second run"
diff -r "$WORK/a" "$WORK/b" > /dev/null || fail "two runs differ"

for name in autumn-leaf-32 back32-512 back32 ball-64-all clock-64 gui-skin-256 logo-1-256 logo-2-256 \
            phantom-128 star sun-flare swirl-128 tavmere-splash-256 tiletest1; do
  file="$WORK/a/media/pvr/$name.pvr"
  [[ -s "$file" ]] || fail "missing $name.pvr"
  "$PVR" decode "$file" "$WORK/$name.png" > /dev/null || fail "$name.pvr does not decode"
done
for png in gui-skin-256.png cursor128.png; do
  [[ -s "$WORK/a/media/$png" ]] || fail "missing $png"
done
# Every texture name the sources request is generated (font files come from
# the font tool and are left out here).
for name in $(grep -rhoE '"media/(pvr/)?[a-z0-9-]+\.(pvr|png)"' "$2/src" | tr -d '"' | sort -u); do
  [[ "$name" == media/UbuntuCondensed* ]] && continue
  [[ -s "$WORK/a/$name" ]] || fail "sources request $name, which is not generated"
done
echo "artgen ok"
