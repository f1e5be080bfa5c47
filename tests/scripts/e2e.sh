#!/bin/bash
# The whole game end to end through real X input: on a private X server the
# release binary starts from a fresh copy of the game folder (no settings.ini)
# and is driven with xdotool clicks and keys through the language and sound
# questions, the main menu, the campaign's first level (a small test room put
# in its place: rolled to the finish, the results, Retry, pause, leave to the
# main menu), a tour of the other screens (about, options, the editor with its
# menu and exit question, a locked level's notice), the options screen
# (switch to Serbian, OK) and the exit question; the second run takes the
# same tour in Serbian. Both runs also go online against a level server the
# script starts on a free port with a fresh store: the login screen through
# the on-screen keyboard, a refused login, the list, a level's board, its
# download into a slot, a finished run, the vote on it, the run sent to the
# level's board and that board in the browser again. Every screen is
# saved under BUILD/e2e/. Afterwards settings.ini holds the chosen language,
# the log holds no error, and a second start skips the language question.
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
NAVY=20,23,31          # backdrop of the on-screen keyboard and the online browser
LOGIN_SCREEN="200,60,$PANEL 200,380,$PANEL !10,10,$DARK"
KEYBOARD="20,20,$NAVY 45,135,94,104,132 400,470,$NAVY"
MESSAGE_OVER_MENU="220,140,$PANEL 580,340,$PANEL !200,60,$PANEL !10,10,$DARK"
ONLINE_BROWSER="72,300,10,18,31 120,90,128,140,178 !20,20,$NAVY"
ONLINE_RESULTS="480,318,115,217,115 600,318,230,128,115"
# The Submit button's dark lower edge gave way to the answer, and the busy
# spinner over the rows is gone.
BOARD_PLACE="!300,304,38,42,54 400,120,$PANEL 400,150,$PANEL"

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

    # Types TEXT into the input box at (X, Y) through the on-screen
    # keyboard, first deleting COUNT letters.
    type_into() {
        click "$1" "$2"
        wait_screen "$5-keyboard" $KEYBOARD
        for _ in $(seq 1 "$4"); do xdotool key BackSpace; done
        xdotool type --delay 60 "$3"
        xdotool key Return
        wait_screen "$5-form" $LOGIN_SCREEN
    }

    # From the main menu to the online browser and back: the login screen,
    # a refused login, the list from the test server, a level's board, its
    # download, a finished run, the vote, the run sent to the board and the
    # board again with the run on it. ROW and SLOT pick the level and
    # the slot it is saved in; names start with $1.
    online() {
        local p="$1" row="$2" slot="$3"
        click 665 100                      # Play
        wait_screen "$p-online-play-menu" $PLAY_MENU
        click 665 240                      # Online: asks for the login first
        wait_screen "$p-login" $LOGIN_SCREEN
        type_into 470 113 ann 0 "$p-login-name"
        type_into 470 189 wrong 0 "$p-login-password"
        click 470 272                      # Log in
        wait_screen "$p-login-refused" $MESSAGE_OVER_MENU
        click 400 304                      # OK
        wait_screen "$p-login-again" $LOGIN_SCREEN
        type_into 470 189 ann-pass 5 "$p-login-right-password"
        click 470 272                      # Log in
        wait_screen "$p-online-browser" $ONLINE_BROWSER
        click 180 98                       # Newest
        snap "$p-online-list" 2
        click 300 "$row"
        click 373 412                      # Board
        snap "$p-online-board" 2
        click 373 412                      # the list again
        sleep 1
        click 300 "$row"
        click 508 412                      # Download: pick a slot
        wait_screen "$p-online-save-slots" $SLOT_LIST
        click 200 "$slot"
        click 670 212                      # OK
        wait_screen "$p-online-saved" $ONLINE_BROWSER
        click 650 412                      # Back
        wait_screen "$p-online-back" $PLAY_MENU
        click 665 170                      # the downloaded levels
        wait_screen "$p-downloaded" $SLOT_LIST
        click 200 "$slot"
        click 670 212                      # OK
        wait_screen "$p-online-play" $PLAY_SCREEN
        xdotool keydown d
        sleep 2.5
        xdotool keyup d
        wait_screen "$p-online-results" $ONLINE_RESULTS
        click 440 326                      # Like
        snap "$p-online-voted" 2
        click 400 289                      # Submit to board
        wait_screen "$p-online-submitted" $BOARD_PLACE
        click 245 432                      # Back to the level list
        wait_screen "$p-online-slots-after" $SLOT_LIST
        xdotool key Escape
        wait_screen "$p-online-play-menu-after" $PLAY_MENU
        click 665 240                      # Online again: the board holds the run
        wait_screen "$p-online-browser-again" $ONLINE_BROWSER
        click 180 98                       # Newest
        snap "$p-online-list-again" 2
        click 300 "$row"
        click 373 412                      # Board
        snap "$p-online-board-with-run" 2
        click 373 412                      # the list again
        sleep 1
        click 650 412                      # Back
        wait_screen "$p-online-back-again" $PLAY_MENU
        xdotool key Escape
        wait_screen "$p-online-menu-after" $MAIN_MENU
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
        xdotool key o                      # the on-screen steering pads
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
        online 11-en 276 100               # the older level, into slot 1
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
        online 21-sr 232 145               # the newer level, into slot 2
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
for tool in xdotool import convert Xvfb xdpyinfo curl sqlite3; do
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

# The online screens talk to a level server of our own on a free port with
# a fresh store: bob has put up two short rooms, ann has an account.
SERVER_DATA=$(mktemp -d /tmp/quillo-e2e-server-XXXXXX)
"$REL/tools/quillo-server" --port 0 --data "$SERVER_DATA/data" --tileset "$SRC/assets/tileset.xml" \
    > "$SERVER_DATA/server.out" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; rm -rf "$WORK" "$SERVER_DATA"' EXIT
port=""
for _ in $(seq 1 100); do
    port=$(sed -n 's|^quillo-server: listening on http://127.0.0.1:\([0-9]*\)/quillo/$|\1|p' "$SERVER_DATA/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "FAIL: the level server did not start"; exit 1; }
url="http://127.0.0.1:$port/quillo"
for name in ann bob; do
    curl -s -c "$SERVER_DATA/$name.txt" -d "user_name=$name&user_password=$name-pass" "$url/test_login.php" > /dev/null
done
for n in 1 2; do
    sed -e "s/^title: .*/title: Sunny Lane $n/" -e "s/^author: .*/author: bob/" -e "/^levelId/d" \
        -e "/^authorId/d" -e "s/^campaignMark: .*/beaten: 1/" "$WORK/room.txt" > "$SERVER_DATA/room$n.txt"
    "$REL/tools/qlv" --tileset "$SRC/assets/tileset.xml" compile "$SERVER_DATA/room$n.txt" \
        "$SERVER_DATA/room$n.qlv" > /dev/null || { echo "FAIL: online room $n does not compile"; exit 1; }
    answer=$(curl -s -b "$SERVER_DATA/bob.txt" -F "Smola=kv gdi ktv." -F "LEVEL=@$SERVER_DATA/room$n.qlv" \
        "$url/test_lvlupload.php")
    [ "${answer:0:1}" = 0 ] || { echo "FAIL: online room $n upload answered '$answer'"; exit 1; }
done
printf '[net]\nserver=http://127.0.0.1:%s\n' "$port" > "$WORK/settings.ini"

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
for run in 1 2; do
    rm -f "$WORK/creds.dat" "$WORK/cookie.txt"   # each run logs in through the screen
    timeout 900 "$SRC/scripts/with-xvfb" bash "$0" --inner "$WORK" "$SHOTS" "$BIN" "$run"
    status=$?
    cp "$WORK/vexa.log" "$SHOTS/vexa-run$run.log" 2>/dev/null
    [ "$status" -eq 0 ] || fail "run $run ended with status $status"
    if [ "$run" = 1 ]; then
        language=$(awk -F= '/^\[/ { section = $0 } section == "[misc]" && $1 == "language" { print $2 }' \
            "$WORK/settings.ini" 2> /dev/null)
        [ "$language" = 1 ] || fail "settings.ini holds misc/language '${language:-}' instead of 1"
        # The first run starts with a settings.ini that holds only the
        # server's address; should it be missing, the settings store says so.
        errors=$(grep -F "[ERROR]" "$WORK/vexa.log" | grep -vF "File settings.ini not found")
    else
        errors=$(grep -F "[ERROR]" "$WORK/vexa.log")
    fi
    [ -z "$errors" ] || fail "run $run logged errors: $errors"
    [ "$status" -eq 0 ] || break
done

if [ "$failures" -eq 0 ]; then
    # Each run's Like reached the server: both rooms hold one vote up.
    liked=$(sqlite3 "$SERVER_DATA/data/quillo.db" "SELECT COUNT(*) FROM levels WHERE ups = 1 AND downs = 0")
    [ "$liked" = 2 ] || fail "the server holds ${liked:-no} rooms with one vote up instead of 2"
    # Each run's Submit put the finished run on that room's board.
    boards=$(sqlite3 "$SERVER_DATA/data/quillo.db" "SELECT COUNT(DISTINCT level_id) FROM runs")
    [ "$boards" = 2 ] || fail "the server holds runs on ${boards:-no} boards instead of 2"
fi
[ "$failures" -eq 0 ] && echo "e2e: both runs passed; screenshots in $SHOTS"
bash "$SRC/tests/scripts/before_after.sh" --pair "$REL" "$SRC" || true
exit "$failures"
