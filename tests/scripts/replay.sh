#!/bin/bash
# The replay runner completes a small level from an input script with one
# joystick jump over a wall; the same script with the jump's one frame taken
# out (the button goes down and up between frames) does not complete it.
# The player bot follows a recorded route on a small lawn.
# Usage: replay.sh RELEASE_BUILD_DIR SOURCE_DIR
set -u
build="$1"
source="$2"
qlv="$build/tools/qlv"
replay="$build/tools/replay"
data="$build/game"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for f in "$qlv" "$replay" "$data/quillo-data-2.pk7"; do
    [ -e "$f" ] || { echo "missing $f"; exit 1; }
done

"$qlv" --tileset "$source/assets/tileset.xml" compile "$source/tests/play/hop.txt" hop.qlv > qlv.txt 2>&1 \
    || { cat qlv.txt; echo "level did not compile"; exit 1; }

# The full script: completed, every star taken, a score above the completion's 100.
"$replay" --data "$data" hop.qlv "$source/tests/play/hop-input.txt" > full.txt 2>&1
status=$?
last=$(tail -n 1 full.txt)
echo "full script: $last (exit $status)"
[ "$status" -eq 0 ] || fail "full script exit status $status"
[[ "$last" =~ ^complete\ frames=([0-9]+)\ score=([0-9]+)\ stars=1/1$ ]] || fail "full script: '$last'"
if [[ "$last" =~ score=([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -le 110 ]; then
    fail "score ${BASH_REMATCH[1]} lacks the star, completion and bonus"
fi

# The jump's frame removed: the line right after "BUTTON 5 1".
awk 'skip { skip = 0; next } /^BUTTON 5 1/ { skip = 1 } { print }' "$source/tests/play/hop-input.txt" > nojump.txt
if cmp -s nojump.txt "$source/tests/play/hop-input.txt"; then
    fail "the jump frame was not found in the script"
fi
"$replay" --data "$data" hop.qlv nojump.txt > nojump-out.txt 2>&1
status=$?
last=$(tail -n 1 nojump-out.txt)
echo "without the jump frame: $last (exit $status)"
[ "$status" -eq 1 ] || fail "script without jump exit status $status"
[[ "$last" =~ ^incomplete\ frames=[0-9]+\ stars=0/1$ ]] || fail "script without jump: '$last'"

# A broken script is refused before anything runs.
printf 'FRAMES 10 d\nJUMP now\n' > broken.txt
"$replay" --data "$data" hop.qlv broken.txt > broken-out.txt 2>&1
status=$?
[ "$status" -eq 2 ] || fail "broken script exit status $status"
grep -q "line 2" broken-out.txt || fail "broken script: no line number in '$(cat broken-out.txt)'"

# The player bot on a lawn with one star: the route recorded from a script
# (a push to the right, then rolling out onto the finish) leads the bot there
# in nearly every seeded run, and the same seed plays the same run.
printf 'title: lawn\nmap:\n############\n#..........#\n#S..*....F.#\n############\n' > lawn.txt
"$qlv" --tileset "$source/assets/tileset.xml" compile lawn.txt lawn.qlv > /dev/null 2>&1 || fail "lawn did not compile"
printf 'FRAMES 25 d\nFRAMES 300\n' > lawn-input.txt
"$replay" --data "$data" --route lawn.qlv lawn-input.txt > route-out.txt 2>&1 || fail "route run: $(tail -n 1 route-out.txt)"
{ echo "title: lawn"; grep '^route' route-out.txt; sed -n '/^map:/,$p' lawn.txt; } > lawn-source.txt
grep -q '^route: 0:96,160,0.00,0.00,1 ' lawn-source.txt || fail "route does not start at the start: $(grep '^route' route-out.txt | head -n 2)"
"$replay" --data "$data" --bot lawn-source.txt --runs 20 lawn.qlv > bot.txt 2>&1
last=$(tail -n 1 bot.txt)
echo "bot on the lawn: $last"
[ "$(grep -c '^run ' bot.txt)" -eq 20 ] || fail "bot: $(grep -c '^run ' bot.txt) run lines, not 20"
[[ "$last" =~ ^bot\ runs=20\ allstars=(19|20)\ share=(95|100)%$ ]] || fail "bot on the lawn: '$last'"
"$replay" --data "$data" --bot lawn-source.txt --runs 3 --seed 7 lawn.qlv | grep '^run ' > seed-a.txt
"$replay" --data "$data" --bot lawn-source.txt --runs 3 --seed 7 lawn.qlv | grep '^run ' > seed-b.txt
cmp -s seed-a.txt seed-b.txt || fail "the same seed played differently"
sed 's/^route: 0:96,160,0.00,0.00,1 /route: 0:96,160,zero,0.00,1 /' lawn-source.txt > bad-route.txt
"$replay" --data "$data" --bot bad-route.txt lawn.qlv > bad-route-out.txt 2>&1
status=$?
[ "$status" -eq 2 ] || fail "bad route exit status $status"
grep -q 'bad-route.txt:3: bad waypoint' bad-route-out.txt || fail "bad route: '$(tail -n 1 bad-route-out.txt)'"

[ "$failures" -eq 0 ] && echo "replay: all passed"
exit "$failures"
