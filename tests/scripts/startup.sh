#!/bin/bash
# The game binary end to end: under a virtual X server it opens its window,
# the GLES context and the audio device, runs its start-up, quits on F12 and
# exits 0; without any display it fails quickly with a clear log line.
# Usage: startup.sh RELEASE_BUILD_DIR SOURCE_DIR
set -u

if [ "${1:-}" = "--inner" ]; then
    # Runs on the private X server: start the game, wait for its main loop, press F12.
    # The log file is block-buffered; standard output, line-buffered, is polled.
    cd "$2" || exit 90
    stdbuf -oL "$3" > stdout.txt 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
        grep -q "Start-up complete" stdout.txt 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null && grep -q "Start-up complete" stdout.txt; then
        sleep 0.5
        xdotool mousemove 400 240
        xdotool key F12
    fi
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "game still running after F12; stopping it"
        kill "$pid"
        wait "$pid"
        exit 91
    fi
    wait "$pid"
    exit $?
fi

REL=${1:?release build folder}
SRC=${2:?source folder}
BIN="$REL/quillo"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_line() {  # file, text
    grep -qF -- "$2" "$1" || fail "\"$2\" missing from $(basename "$1")"
}

[ -x "$BIN" ] || { echo "FAIL: $BIN is not built"; exit 1; }
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
WORK=$(mktemp -d /tmp/quillo-startup-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# ---- with a display ------------------------------------------------------------
mkdir "$WORK/run"
have_data=1
for archive in quillo-data-1.pk7 quillo-data-2.pk7 quillo-arm-patch-2.pk7; do
    if [ -f "$REL/game/$archive" ]; then
        cp "$REL/game/$archive" "$WORK/run/"
    else
        have_data=0
        echo "SKIPPED: $REL/game/$archive is not built yet"
    fi
done
printf '[vid]\nfullscreen=0\n' > "$WORK/run/settings.ini"

# The private X server answers before the game starts (scripts/with-xvfb);
# should another test run take the display at the same moment, try once more.
log="$WORK/run/vexa.log"
for attempt in 1 2; do
    SDL_VIDEODRIVER=x11 timeout 180 "$SRC/scripts/with-xvfb" bash "$0" --inner "$WORK/run" "$BIN"
    status=$?
    grep -q "SDL video init failed" "$log" 2>/dev/null || break
    echo "the X server could not be reached (attempt $attempt)"
done
if [ ! -f "$log" ]; then
    fail "no vexa.log written"
else
    expect_line "$log" "Current mode : 800 x 480 x "
    grep -qE "Going for video mode : 800 x 480 x [0-9]+ \(windowed\)" "$log" ||
        fail "no windowed 800 x 480 mode line in vexa.log"
    expect_line "$log" "Video mode set"
    expect_line "$log" "GL Renderer : "
    expect_line "$log" "GL Version  : OpenGL ES-CM 1."
    expect_line "$log" "GL Vendor   : "
    expect_line "$log" "Audio init OK"
    expect_line "$log" "SDL video shutdown"
    grep -q "fullscreen=0" "$WORK/run/settings.ini" || fail "settings.ini lost fullscreen=0 on save"
fi
if [ -f "$log" ] && grep -q "Start-up complete" "$log"; then
    [ "$status" = 0 ] || fail "exit status $status after start-up and F12 (want 0)"
elif [ "$have_data" = 1 ]; then
    fail "start-up did not complete with the game data present (exit status $status)"
else
    echo "SKIPPED: start-up stops without the game data, so the F12 quit was not tried" \
         "(exit status was $status)"
fi
if [ "$failures" -gt 0 ] && [ -f "$log" ]; then
    echo "---- vexa.log"
    tail -n 40 "$log"
fi

# ---- without a display -----------------------------------------------------------
mkdir "$WORK/nodisplay"
start=$(date +%s)
(cd "$WORK/nodisplay" && env -u DISPLAY -u SDL_VIDEODRIVER timeout 30 "$BIN" > stdout.txt 2>&1)
status=$?
elapsed=$(( $(date +%s) - start ))
[ "$status" = 124 ] && fail "without a display the game hung"
[ "$status" = 0 ] && fail "without a display the game reported success"
[ "$elapsed" -le 10 ] || fail "without a display the game took ${elapsed}s to fail"
expect_line "$WORK/nodisplay/vexa.log" "[ERROR] SDL video init failed : "
expect_line "$WORK/nodisplay/vexa.log" "[ERROR] No video: Quillo cannot start"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "startup: all checks passed"
