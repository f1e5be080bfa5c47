#!/usr/bin/env bash
# Makes the seed corpora: make-corpus.sh SEED_MAKER RELEASE_DIR SOURCE_DIR OUT_DIR
# The release build (RELEASE_DIR) provides the level files and the pk7 tool.
# The corpora are made afresh each time; the committed seeds (fuzz/seeds,
# among them every input that once crashed a reader) are added to them.
set -euo pipefail
seeds=$1 release=$2 source=$3 out=$4

for need in "$release/game/Levels" "$release/tools/pk7" "$release/tools/replay"; do
  [ -e "$need" ] || { echo "make-corpus: $need is missing (run make build first)" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
"$seeds" "$release/game" "$source" "$out"

# Small archives of every version, and the two smallest PVR files of the shipped archives.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/archive" "$work/media"
cp "$source/assets/lang/language-tags-en.txt" "$source/assets/gui/LoginGui.xml" "$work/media/"
for version in 0 1 2 3; do
  "$release/tools/pk7" pack "$out/archive/v$version.pk7" --version "$version" --root "$work" \
    "$work/media/language-tags-en.txt" "$work/media/LoginGui.xml" >/dev/null
done
for archive in "$release"/game/*.pk7; do
  "$release/tools/pk7" list "$archive" | awk -F'\t' -v a="$archive" '$1 ~ /\.pvr$/ {print $2 "\t" a "\t" $1}'
done | sort -n | head -2 | while IFS=$'\t' read -r _ archive name; do
  "$release/tools/pk7" extract "$archive" "$name" "$out/pvr/shipped-$(basename "$name")" >/dev/null
done

# Replay files of real runs: the campaign's solutions played into files.
mkdir -p "$out/replay"
for solution in "$source"/assets/levels/campaign*.solution.txt; do
  name=$(basename "$solution" .solution.txt)
  "$release/tools/replay" --tileset "$source/assets/tileset.xml" --to-file "$out/replay/$name.qrp" \
    "$release/game/Levels/$name.qlv" "$solution" >/dev/null 2>&1 || true
  [ -s "$out/replay/$name.qrp" ] || { echo "make-corpus: no replay file of $name" >&2; exit 1; }
done

for dir in "$source"/fuzz/seeds/*/; do
  target=$(basename "$dir")
  mkdir -p "$out/$target"
  cp "$dir"* "$out/$target/"
done
