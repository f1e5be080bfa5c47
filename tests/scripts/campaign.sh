#!/bin/bash
# The shipped campaign of 30 levels: every level source
# assets/levels/campaign<n>.txt is in the game folder as
# Levels/campaign<n>.qlv, passes the level tool's checks with the level id and
# campaign mark of its slot, and the replay runner completes it, collecting
# every star, from campaign<n>.solution.txt. The campaign index lists the
# titles in slot order.
# Usage: campaign.sh RELEASE_BUILD_DIR SOURCE_DIR
set -u
build="$1"
source="$2"
qlv="$build/tools/qlv"
replay="$build/tools/replay"
data="$build/game"
levels="$source/assets/levels"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
declare -a stars_of
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for f in "$qlv" "$replay" "$data/quillo-data-2.pk7" "$data/Levels/campaign.dat"; do
    [ -e "$f" ] || { echo "missing $f"; exit 1; }
done

# Slots are filled from 0 without gaps; the campaign fills all 30.
count=0
while [ -e "$levels/campaign$count.txt" ]; do count=$((count + 1)); done
[ "$count" -eq 30 ] || fail "$count campaign levels instead of 30 (campaign0.txt .. campaign29.txt)"
for extra in "$levels"/campaign*.txt; do
    name=$(basename "$extra")
    [[ "$name" =~ ^campaign([0-9]+)(\.solution)?\.txt$ ]] || { fail "unexpected file $name"; continue; }
    [ "${BASH_REMATCH[1]}" -lt "$count" ] || fail "$name lies after a gap in the slots"
done

mapfile -t index < "$data/Levels/campaign.dat"
[ "${#index[@]}" -eq 30 ] || fail "campaign.dat has ${#index[@]} lines, not 30"

for ((n = 0; n < count; n++)); do
    shipped="$data/Levels/campaign$n.qlv"
    solution="$levels/campaign$n.solution.txt"
    if [ ! -e "$shipped" ]; then fail "campaign$n: $shipped missing"; continue; fi

    info=$("$qlv" --tileset "$source/assets/tileset.xml" info "$shipped" 2>/dev/null)
    [ "$(tail -n 1 <<< "$info")" = "ok" ] || fail "campaign$n: qlv info ends '$(tail -n 1 <<< "$info")'"
    grep -qx "levelId: $((100 + n))" <<< "$info" || fail "campaign$n: wrong level id"
    grep -qx "campaignMark: 1" <<< "$info" || fail "campaign$n: no campaign mark"
    title=$(sed -n 's/^title: //p' <<< "$info")
    # Texts longer than the file keeps are cut on compiling: the player
    # would read half a sentence.
    for key in title description; do
        [ "$(sed -n "s/^$key: //p" <<< "$info")" = "$(sed -n "s/^$key: //p" "$levels/campaign$n.txt" | tr -d '\r')" ] \
            || fail "campaign$n: the $key is cut in the level file"
    done
    [ "${index[$n]:-}" = "${title:0:31}" ] || fail "campaign$n: index line '${index[$n]:-}' is not the title '$title'"
    stars=$(sed -n 's/^stars: //p' <<< "$info")
    stars_of[$n]=$stars

    if [ ! -e "$solution" ]; then fail "campaign$n: no solution script"; continue; fi
    "$replay" --data "$data" "$shipped" "$solution" > "replay$n.txt" 2>&1
    status=$?
    last=$(tail -n 1 "replay$n.txt")
    echo "campaign$n ($title): $last"
    [ "$status" -eq 0 ] || fail "campaign$n: replay exit status $status"
    [[ "$last" =~ ^complete\ frames=[0-9]+\ score=[0-9]+\ stars=$stars/$stars$ ]] \
        || fail "campaign$n: '$last' is not a completion with $stars/$stars stars"
done
# The whole campaign in one process from a fresh records folder, through the
# slot browser and the next-level button: each level completes with exactly
# its own stars and unlocks the next.
mkdir -p records
cp -r "$data/Levels" records/
: > list.txt
for ((n = 0; n < count; n++)); do
    echo "Levels/campaign$n.qlv $levels/campaign$n.solution.txt" >> list.txt
done
"$replay" --data "$data" --campaign records list.txt > campaign-run.txt 2>&1
status=$?
[ "$status" -eq 0 ] || fail "replay --campaign exit status $status: $(tail -n 3 campaign-run.txt)"
mapfile -t results < <(grep '^Levels/' campaign-run.txt)
[ "${#results[@]}" -eq "$count" ] || fail "replay --campaign reported ${#results[@]} levels, not $count"
for ((n = 0; n < ${#results[@]}; n++)); do
    want="${stars_of[$n]:-?}"
    [[ "${results[$n]}" =~ ^Levels/campaign$n\.qlv\ complete\ frames=[0-9]+\ score=-?[0-9]+\ stars=$want/$want\ progress=$((n + 1))$ ]] \
        || fail "in a row, level $n: '${results[$n]}'"
done
grep -qx "campaign progress=$count/30" campaign-run.txt || fail "progress: $(tail -n 1 campaign-run.txt)"
[ "$(stat -c %s records/local-scores.dat)" -eq 400000 ] || fail "local-scores.dat changed its size"

for ((n = count; n < 30; n++)); do
    [ -z "${index[$n]:-}" ] || fail "index line $n names '${index[$n]}' without a level"
done

[ "$failures" -eq 0 ] && echo "campaign: all $count levels passed"
exit "$failures"
