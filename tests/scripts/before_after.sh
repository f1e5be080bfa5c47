#!/bin/bash
# The game's screens as they looked before the finishing pass, kept in
# docs/screens/before/<lang>/ as JPEG files under the names the end-to-end
# run gives its PNG shots.
#
#   before_after.sh --pair RELEASE_BUILD_DIR SOURCE_DIR
#     (called at the end of e2e.sh) copies the old shots to BUILD/e2e/before/
#     and puts every old shot whose screen the run saved under the same name
#     beside it: BUILD/e2e/before-after/<lang>/<name>.png, "before" on the
#     left, "after" on the right. Missing shots or tools are only reported:
#     this never fails the run that calls it.
#   before_after.sh RELEASE_BUILD_DIR SOURCE_DIR
#     (the script test) checks that every old shot is a whole 800 x 480
#     picture, so that no pair is made from a damaged file.
set -u

pair=0
if [ "${1:-}" = "--pair" ]; then pair=1; shift; fi
REL=${1:?release build folder}
SRC=${2:?source folder}
BEFORE="$SRC/docs/screens/before"

if [ "$pair" = 0 ]; then
    failures=0
    count=0
    for old in "$BEFORE"/*/*.jpg; do
        [ -f "$old" ] || continue
        count=$((count + 1))
        size=$(identify -format '%wx%h' "$old" 2> /dev/null)
        [ "$size" = 800x480 ] || { echo "FAIL: $old is '${size:-unreadable}', not 800x480"; failures=$((failures + 1)); }
        convert -regard-warnings "$old" null: 2> /dev/null || { echo "FAIL: $old does not decode"; failures=$((failures + 1)); }
    done
    [ "$count" -gt 0 ] || { echo "FAIL: no old shots in $BEFORE"; exit 1; }
    [ "$failures" -eq 0 ] && echo "before-after: $count old shots are whole"
    exit "$failures"
fi

SHOTS="$REL/e2e"
OUT="$SHOTS/before-after"
if [ ! -d "$BEFORE" ]; then
    echo "before-after: no old shots in $BEFORE"
    exit 0
fi
command -v montage > /dev/null || { echo "before-after: montage is not installed"; exit 0; }

rm -rf "$SHOTS/before" "$OUT"
pairs=0
for dir in "$BEFORE"/*/; do
    lang=$(basename "$dir")
    mkdir -p "$SHOTS/before/$lang" "$OUT/$lang"
    cp "$dir"*.jpg "$SHOTS/before/$lang/" 2> /dev/null
    for old in "$dir"*.jpg; do
        [ -f "$old" ] || continue
        name=$(basename "$old" .jpg)
        new="$SHOTS/$name.png"
        [ -f "$new" ] || continue
        montage -font DejaVu-Sans -pointsize 16 -label before "$old" -label after "$new" \
            -tile 2x1 -geometry +6+6 "$OUT/$lang/$name.png" 2> /dev/null && pairs=$((pairs + 1))
    done
done
echo "before-after: $pairs pairs in $OUT"
exit 0
