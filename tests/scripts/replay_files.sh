#!/bin/bash
# Replay files of the shipped campaign: for every level, the solution script
# played into a replay file gives the same result line as the script, the
# file checked the way the server verifies a run (--check, the play logic
# alone) gives it again, and the file written back as a script and played
# into a file again gives the same bytes. Prints the largest file.
# Usage: replay_files.sh RELEASE_BUILD_DIR SOURCE_DIR
set -u
build="$1"
source="$2"
replay="$build/tools/replay"
data="$build/game"
levels="$source/assets/levels"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for f in "$replay" "$data/quillo-data-2.pk7" "$data/Levels/campaign0.qlv"; do
    [ -e "$f" ] || { echo "missing $f"; exit 1; }
done

largest=0
largest_level=
count=0
for solution in "$levels"/campaign*.solution.txt; do
    name=$(basename "$solution" .solution.txt)
    level="$data/Levels/$name.qlv"
    count=$((count + 1))
    played=$("$replay" --data "$data" "$level" "$solution" 2>&1 | tail -n 1)
    recorded=$("$replay" --data "$data" --to-file "$name.qrp" "$level" "$solution" 2>&1 | tail -n 1)
    checked=$("$replay" --data "$data" --check "$name.qrp" "$level" 2>&1 | tail -n 1)
    [[ "$played" == complete\ * ]] || fail "$name: the script gives '$played'"
    [ "$recorded" = "$played" ] || fail "$name: recording gives '$recorded', the script '$played'"
    [ "$checked" = "$played" ] || fail "$name: --check gives '$checked', the script '$played'"

    "$replay" --to-script "$name.qrp" "$name.txt" > /dev/null 2>&1 || fail "$name: --to-script failed"
    "$replay" --data "$data" --to-file "$name-again.qrp" "$level" "$name.txt" > /dev/null 2>&1
    cmp -s "$name.qrp" "$name-again.qrp" || fail "$name: file -> script -> file differs"

    size=$(stat -c %s "$name.qrp" 2>/dev/null || echo 0)
    if [ "$size" -gt "$largest" ]; then
        largest=$size
        largest_level=$name
    fi
done

[ "$count" -eq 30 ] || fail "$count campaign solutions instead of 30"
echo "largest replay file: $largest bytes ($largest_level)"
echo "$count campaign levels, $failures failures"
[ "$failures" -eq 0 ]
