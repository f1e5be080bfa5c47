#!/bin/bash
# The level tool: compile a text level, inspect it, unpack it again, and
# refuse damaged files and bad sources.
# Arguments: release build folder, source folder.
set -u
QLV="$1/tools/qlv"
TILESET="$2/assets/tileset.xml"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail() { echo "FAIL: $*"; exit 1; }

cat > garden.txt <<'LEVEL'
title: Garden gate
description: Roll to the gate
author: mira
levelId: 100
authorId: 7
campaignMark: 1
map:
##########
#S..*...F#
#..[..]*.#
##########
LEVEL

"$QLV" --tileset "$TILESET" compile garden.txt garden.qlv || fail "compile"
info=$("$QLV" --tileset "$TILESET" info garden.qlv) || fail "info exit status"
for line in "title: Garden gate" "author: mira" "levelId: 100" "authorId: 7" "campaignMark: 1" \
            "beaten: 0" "uploaded: 0" "width: 10" "height: 4" "stars: 2" "ok"; do
    grep -qxF "$line" <<<"$info" || fail "info lacks '$line': $info"
done

# Without --tileset the source tree's descriptor serves when run from there.
(cd "$2" && "$QLV" info "$WORK/garden.qlv" | grep -qx ok) || fail "info from the source folder"

"$QLV" --tileset "$TILESET" decompile garden.qlv > back.txt || fail "decompile"
diff garden.txt back.txt || fail "decompile differs from the source"
"$QLV" --tileset "$TILESET" compile back.txt again.qlv || fail "recompile"
cmp garden.qlv again.qlv || fail "recompiled file differs"

# One changed tile byte fails the checksum.
cp garden.qlv bad.qlv
size=$(stat -c %s bad.qlv)
printf '\x01' | dd of=bad.qlv bs=1 seek=$((size - 10)) conv=notrunc status=none
out=$("$QLV" --tileset "$TILESET" info bad.qlv) && fail "damaged file reported as loading"
grep -qx "Check 17" <<<"$out" || fail "damaged file: $out"
"$QLV" --tileset "$TILESET" info missing.qlv > /dev/null && fail "missing file reported as loading"

# Bad sources are refused with a message.
printf 'title: x\nmap:\n#S#\n#?#\n' > unknown.txt
"$QLV" --tileset "$TILESET" compile unknown.txt u.qlv 2> err.txt && fail "unknown tile accepted"
grep -q "unknown tile '?'" err.txt || fail "unknown tile message: $(cat err.txt)"
printf 'title: x\nmap:\nSS\n' > twice.txt
"$QLV" --tileset "$TILESET" compile twice.txt t.qlv 2> /dev/null && fail "two starts accepted"
printf 'title: x\nmap:\n###\n##\n' > ragged.txt
"$QLV" --tileset "$TILESET" compile ragged.txt r.qlv 2> /dev/null && fail "ragged rows accepted"
[ -e u.qlv ] || [ -e t.qlv ] || [ -e r.qlv ] && fail "a refused source left a file"

# Levels the game could not play are refused by its own check, naming the
# problem and the cell: name | first map row | message.
stars31=$(printf '*%.0s' $(seq 31))
wide="S.F$(printf '.%.0s' $(seq 52))*....."
while IFS='|' read -r name row message; do
    printf 'title: x\nmap:\n%s\n%s\n' "$(tr -c '\n' '.' <<<"$row")" "$row" > "$name.txt"
    "$QLV" --tileset "$TILESET" compile "$name.txt" "$name.qlv" 2> err.txt && fail "$name: accepted"
    grep -qF "$name.txt:$message" err.txt || fail "$name: message '$(cat err.txt)', wanted '$message'"
    [ -e "$name.qlv" ] && fail "$name: a refused source left a file"
done <<CASES
wide|${wide:0:60}|4: column 55, row 1: the level is larger than the 50 x 50 play map
nostart|F..*.| the level has no start
nofinish|S..*.| the level has no finish
stars|S${stars31}F|4: column 31, row 1: the level has more than 30 stars
portal|S.[.F|4: column 2, row 1: the red portal has no partner
CASES
printf 'title: x\nmap:\nS%sF\n' "$(printf '*%.0s' $(seq 30))" > thirty.txt
"$QLV" --tileset "$TILESET" compile thirty.txt thirty.qlv || fail "30 stars refused"
echo "qlv: all checks passed"
