#!/bin/bash
# The whole game end to end through real X input: on a private X server the
# release binary starts from a fresh copy of the game folder (no settings.ini)
# and is driven with xdotool clicks and keys through the language and sound
# questions, the main menu, the campaign's first level (a small test room put
# in its place: rolled to the finish, the results, Retry, pause, leave to the
# main menu), a tour of the other screens (about, options, the editor with its
# menu and exit question, a locked level's notice), the options screen
# (switch to Serbian, OK) and the exit question; the second run takes the
# same tour in Serbian. Every screen is saved under BUILD/e2e/. Afterwards
# settings.ini holds the chosen language, the log holds no error besides the
# first run's missing settings.ini, and a second start skips the language
# question.
# Usage: e2e.sh RELEASE_BUILD_DIR SOURCE_DIR
set -u

# Screens are recognised by the colours of a few points of a screenshot and,
# for the dialogs that differ only by their words, by the number of bright
# pixels along a line through the text of the left button.
PANEL=112,123,160      # dialog panels
BUTTON=105,116,147     # menu buttons
DARK=15,31,20          # backdrop of the slot browser and the options screen
LANGUAGE_PANEL="100,100,0,0,0 220,140,$PANEL bright:290,305,60,9"
SOUND_PANEL="100,100,0,0,0 220,140,$PANEL dim:290,305,60,7"
MAIN_MENU="300,40,255,187,116 580,100,$BUTTON 580,310,$BUTTON 580,380,$BUTTON"
PLAY_MENU="300,40,255,187,116 580,100,$BUTTON !580,310,$BUTTON 580,380,$BUTTON"
SLOT_BROWSER="10,10,$DARK 100,85,29,121,32 600,200,127,139,177 !30,100,$PANEL"
SLOT_LIST="10,10,$DARK 600,200,127,139,177 !30,100,$PANEL"   # any row selected
PLAY_SCREEN="735,40,107,117,149 65,435,96,105,133 !10,10,$DARK"
PAUSE_MENU="545,450,113,124,162 560,265,107,117,149"
QUESTION_OVER_PLAY="220,140,$PANEL 580,340,$PANEL !545,450,113,124,162"
OPTIONS_SCREEN="10,10,$DARK 30,100,$PANEL 420,330,$PANEL 240,441,107,117,149"
QUESTION_OVER_MENU="220,140,$PANEL 580,340,$PANEL 300,40,255,187,116"

if [ "${1:-}" = "--inner" ]; then
    cd "$2" || exit 90
    shots="$3"
    binary="$4"
    run="$5"
    grab="$PWD/grab.png"

    # True when every point probe matches the screenshot in $grab.
    matches() {
        local probe x y w n r g b want
        for probe in "$@"; do
            case "$probe" in
            bright:* | dim:*)
                IFS=, read -r x y w n <<< "${probe#*:}"
                local count
                count=$(convert "$grab" -crop "${w}x1+$x+$y" txt:- |
                    awk 'NR > 1 { split($2, c, /[(),]/); if (c[2] > 200) n++ } END { print n + 0 }')
                if [ "${probe%%:*}" = bright ]; then
                    [ "$count" -ge "$n" ] || return 1
                else
                    [ "$count" -le "$n" ] || return 1
                fi
                ;;
            *)
                want=1
                if [ "${probe:0:1}" = "!" ]; then want=0; probe=${probe:1}; fi
                IFS=, read -r x y r g b <<< "$probe"
                local near
                near=$(convert "$grab" -format "%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]" info: |
                    awk -v r="$r" -v g="$g" -v b="$b" '{ d = 0; if ($1 - r > 40 || r - $1 > 40) d = 1;
                        if ($2 - g > 40 || g - $2 > 40) d = 1; if ($3 - b > 40 || b - $3 > 40) d = 1; print 1 - d }')
                [ "$near" -eq "$want" ] || return 1
                ;;
            esac
        done
        return 0
    }

    # Waits until the screen matches in two grabs in a row (the slides have
    # settled), then saves it as NAME.png. Fails after 30 seconds, or at once
    # when the game has ended.
    wait_screen() {
        local name="$1" hits=0 t
        shift
        for t in $(seq 1 150); do
            kill -0 "$pid" 2>/dev/null || { echo "FAIL: the game ended while waiting for $name"; exit 92; }
            import -window root "$grab" 2>/dev/null
            if matches "$@"; then
                hits=$((hits + 1))
                if [ "$hits" -ge 2 ]; then
                    cp "$grab" "$shots/$name.png"
                    return 0
                fi
            else
                hits=0
            fi
            sleep 0.2
        done
        cp "$grab" "$shots/$name-timeout.png"
        echo "FAIL: screen $name did not appear (see $shots/$name-timeout.png)"
        kill "$pid"
        exit 93
    }

    click() {
        xdotool mousemove "$1" "$2"
        sleep 0.15
        xdotool mousedown 1
        sleep 0.1
        xdotool mouseup 1
    }

    # Saves the screen as it is after a pause (screens without a probe).
    snap() {
        sleep "$2"
        kill -0 "$pid" 2>/dev/null || { echo "FAIL: the game ended before $1"; exit 92; }
        import -window root "$shots/$1.png"
    }

    # From the main menu through the other screens and back, with Escape
    # and Enter where a player would use them; names start with $1.
    tour() {
        local p="$1"
        click 665 310                      # About
        snap "$p-about" 2.5
        xdotool key Escape
        wait_screen "$p-menu-after-about" $MAIN_MENU
        click 665 240                      # Options
        wait_screen "$p-options" $OPTIONS_SCREEN
        xdotool key Escape                 # Cancel
        wait_screen "$p-menu-after-options" $MAIN_MENU
        click 665 170                      # Editor: pick a slot first
        snap "$p-editor-slots" 2
        click 200 100                      # slot 1
        click 670 212                      # OK
        snap "$p-editor" 3
        xdotool key Escape                 # the editor's menu
        snap "$p-editor-menu" 1.5
        click 400 332                      # Main menu
        snap "$p-editor-exit-question" 1.5
        xdotool key Return                 # Yes
        wait_screen "$p-menu-after-editor" $MAIN_MENU
        click 665 100                      # Play
        wait_screen "$p-play-menu" $PLAY_MENU
        click 665 100                      # the campaign
        wait_screen "$p-slot-browser" $SLOT_LIST
        click 200 190                      # slot 3: locked
        click 670 212                      # OK
        snap "$p-slot-locked-notice" 1.5
        xdotool key Return                 # OK
        sleep 1
        xdotool key Escape                 # Back
        wait_screen "$p-play-menu-again" $PLAY_MENU
        xdotool key Escape                 # Back
        wait_screen "$p-menu-after-tour" $MAIN_MENU
    }

    stdbuf -oL "$binary" > "stdout$run.txt" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
        grep -q "Start-up complete" "stdout$run.txt" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q "Start-up complete" "stdout$run.txt" || { echo "FAIL: no start-up"; kill "$pid"; exit 91; }

    if [ "$run" = 1 ]; then
        wait_screen 01-language $LANGUAGE_PANEL
        click 320 304                      # English
        wait_screen 02-sound $SOUND_PANEL
        click 320 304                      # Yes
        wait_screen 03-main-menu $MAIN_MENU
        click 665 100                      # Play
        wait_screen 04-play-menu $PLAY_MENU
        click 665 100                      # the campaign
        wait_screen 05-slot-browser $SLOT_BROWSER
        click 200 100                      # slot 1
        click 670 212                      # OK
        wait_screen 06-play $PLAY_SCREEN
        xdotool keydown d                  # rolls to the test room's finish
        sleep 2.5
        xdotool keyup d
        snap 06-results 2
        click 400 432                      # Retry
        wait_screen 06-play-again $PLAY_SCREEN
        xdotool mousemove 400 300 mousedown 1   # a jump on the spot: the finish stays ahead
        sleep 0.05
        xdotool mousemove 400 200
        sleep 0.05
        xdotool mousemove 400 60 mouseup 1  # flick upwards: a jump
        sleep 1
        import -window root "$shots/07-playing.png"
        click 735 40                       # Pause
        wait_screen 08-pause $PAUSE_MENU
        click 655 265                      # Main menu
        wait_screen 09-exit-question $QUESTION_OVER_PLAY
        click 320 304                      # Yes
        wait_screen 10-back-in-menu $PLAY_MENU
        click 665 380                      # Back
        wait_screen 11-main-menu $MAIN_MENU
        tour 11-en
        click 665 240                      # Options
        wait_screen 12-options $OPTIONS_SCREEN
        click 228 368                      # Srpski
        sleep 0.5
        import -window root "$shots/13-options-serbian.png"
        click 310 441                      # OK
        wait_screen 14-main-menu-serbian $MAIN_MENU
    else
        # The language is stored: the first question is the sound.
        wait_screen 20-second-run-sound $SOUND_PANEL
        click 320 304
        wait_screen 21-second-run-menu $MAIN_MENU
        tour 21-sr
        click 665 100                      # Play
        wait_screen 21-sr-play-menu-for-results $PLAY_MENU
        click 665 100                      # the campaign
        wait_screen 21-sr-slots-for-results $SLOT_LIST
        click 200 100                      # slot 1
        click 670 212                      # OK
        wait_screen 21-sr-play $PLAY_SCREEN
        xdotool keydown d
        sleep 2.5
        xdotool keyup d
        snap 21-sr-results 2
        click 245 432                      # Back to the level list
        wait_screen 21-sr-slots-after-results $SLOT_LIST
        xdotool key Escape
        wait_screen 21-sr-play-menu-after-results $PLAY_MENU
        xdotool key Escape
        wait_screen 21-sr-menu-after-results $MAIN_MENU
    fi
    click 665 380                          # Exit
    wait_screen "$([ "$run" = 1 ] && echo 15 || echo 22)-exit-question" $QUESTION_OVER_MENU
    click 320 304                          # Yes
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the game still runs after Exit"
        kill "$pid"
        exit 94
    fi
    wait "$pid"
    exit $?
fi

REL=${1:?release build folder}
SRC=${2:?source folder}
BIN="$REL/quillo"
[ -x "$BIN" ] || { echo "FAIL: $BIN is not built"; exit 1; }
[ -f "$REL/game/Levels/campaign0.qlv" ] || { echo "FAIL: the campaign is not built"; exit 1; }
for tool in xdotool import convert Xvfb xdpyinfo; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
SHOTS="$REL/e2e"
rm -rf "$SHOTS"
mkdir -p "$SHOTS"
WORK=$(mktemp -d /tmp/quillo-e2e-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp -r "$REL/game/." "$WORK/"
rm -f "$WORK/settings.ini" "$WORK/vexa.log"
# The first campaign level becomes a short room that holding "d" finishes,
# so the results screen can be reached by real input.
cat > "$WORK/room.txt" << 'ROOM'
title: Morning Roll
description: A short room for the end-to-end run.
author: Quillo
levelId: 100
authorId: 0
campaignMark: 1
map:
#######
#S*..F#
#######
ROOM
"$REL/tools/qlv" --tileset "$SRC/assets/tileset.xml" compile "$WORK/room.txt" \
    "$WORK/Levels/campaign0.qlv" > /dev/null ||
    { echo "FAIL: the test room does not compile"; exit 1; }

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
for run in 1 2; do
    timeout 300 "$SRC/scripts/with-xvfb" bash "$0" --inner "$WORK" "$SHOTS" "$BIN" "$run"
    status=$?
    cp "$WORK/vexa.log" "$SHOTS/vexa-run$run.log" 2>/dev/null
    [ "$status" -eq 0 ] || fail "run $run ended with status $status"
    if [ "$run" = 1 ]; then
        language=$(awk -F= '/^\[/ { section = $0 } section == "[misc]" && $1 == "language" { print $2 }' \
            "$WORK/settings.ini" 2> /dev/null)
        [ "$language" = 1 ] || fail "settings.ini holds misc/language '${language:-}' instead of 1"
        # A fresh folder has no settings.ini yet, which the settings store
        # reports; nothing else may be an error.
        errors=$(grep -F "[ERROR]" "$WORK/vexa.log" | grep -vF "File settings.ini not found")
    else
        errors=$(grep -F "[ERROR]" "$WORK/vexa.log")
    fi
    [ -z "$errors" ] || fail "run $run logged errors: $errors"
    [ "$status" -eq 0 ] || break
done

[ "$failures" -eq 0 ] && echo "e2e: both runs passed; screenshots in $SHOTS"
exit "$failures"
