#!/bin/bash
# Takes the "before" shots: drives a release build of the game as it was
# before the finishing pass (see README.md) through the screens the current
# end-to-end run saves, in English and then in Serbian, on a private X
# server, and saves each screen under OUT/<en|sr>/<the current run's name>.png
# as a full-size PNG. The old game has no Escape or Enter on its screens, so
# every step is a click. A step whose screen does not come is saved anyway
# (after a timeout) and the run goes on; look at the shots afterwards.
# Usage: shoot.sh OLD_RELEASE_BUILD_DIR OLD_SOURCE_DIR OUT_DIR NEW_QLV [RUNS [online]]
# RUNS is "1 2" (English, then Serbian: the default), "1" or "2"; a
# Serbian run alone starts with the language already stored. "online" skips
# the campaign and the tour of the English run, for a second sitting.
set -u

PANEL=112,123,160
BUTTON=105,116,147
DARK=15,31,20
LANGUAGE_PANEL="100,100,0,0,0 220,140,$PANEL bright:290,305,60,9"
SOUND_PANEL="100,100,0,0,0 220,140,$PANEL dim:290,305,60,7"
MAIN_MENU="300,40,255,187,116 580,100,$BUTTON 580,310,$BUTTON 580,380,$BUTTON"
PLAY_MENU="300,40,255,187,116 580,100,$BUTTON !580,310,$BUTTON 580,380,$BUTTON"
SLOT_LIST="10,10,$DARK 600,200,127,139,177 !30,100,$PANEL"
PLAY_SCREEN="735,40,107,117,149 !10,10,$DARK"
PAUSE_MENU="545,450,113,124,162 560,265,107,117,149"
OPTIONS_SCREEN="10,10,$DARK 30,100,$PANEL 420,330,$PANEL 240,441,107,117,149"
QUESTION_OVER_MENU="220,140,$PANEL 580,340,$PANEL 300,40,255,187,116"
LOGIN_SCREEN="200,60,$PANEL 200,380,$PANEL !10,10,$DARK"
ONLINE_BROWSER="72,300,10,18,31 120,90,128,140,178 !20,20,20,23,31"

if [ "${1:-}" = "--inner" ]; then
    cd "$2" || exit 90
    out="$3"
    binary="$4"
    run="$5"
    grab="$PWD/grab.png"
    lang=$([ "$run" = 1 ] && echo en || echo sr)
    mkdir -p "$out/$lang"

    # True when every point probe matches the screenshot in $grab (the
    # same probes as the end-to-end run).
    matches() {
        local probe x y w n r g b want count near
        for probe in "$@"; do
            case "$probe" in
            bright:* | dim:*)
                IFS=, read -r x y w n <<< "${probe#*:}"
                count=$(convert "$grab" -crop "${w}x1+$x+$y" txt:- |
                    awk 'NR > 1 { split($2, c, /[(),]/); if (c[2] > 200) n++ } END { print n + 0 }')
                if [ "${probe%%:*}" = bright ]; then [ "$count" -ge "$n" ] || return 1
                else [ "$count" -le "$n" ] || return 1; fi
                ;;
            *)
                want=1
                if [ "${probe:0:1}" = "!" ]; then want=0; probe=${probe:1}; fi
                IFS=, read -r x y r g b <<< "$probe"
                near=$(convert "$grab" -format "%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]" info: |
                    awk -v r="$r" -v g="$g" -v b="$b" '{ d = 0; if ($1 - r > 40 || r - $1 > 40) d = 1;
                        if ($2 - g > 40 || g - $2 > 40) d = 1; if ($3 - b > 40 || b - $3 > 40) d = 1; print 1 - d }')
                [ "$near" -eq "$want" ] || return 1
                ;;
            esac
        done
        return 0
    }

    # Saves the screen as NAME once it matches the probes in two grabs in a
    # row, or after 15 seconds with a note.
    wait_screen() {
        local name="$1" hits=0
        shift
        for _ in $(seq 1 75); do
            import -window root "$grab" 2> /dev/null
            if matches "$@"; then
                hits=$((hits + 1))
                [ "$hits" -ge 2 ] && { cp "$grab" "$out/$lang/$name.png"; return 0; }
            else
                hits=0
            fi
            sleep 0.2
        done
        echo "note: $name did not match its probes; saved as it was"
        cp "$grab" "$out/$lang/$name.png"
    }

    # Saves the screen after a pause (screens without a probe), once it has
    # settled: two grabs half a second apart that differ in under 2% of the
    # pixels (falling leaves and stars still move), or after 12 seconds.
    snap() {
        local before="$PWD/settle.png" diff
        sleep "$2"
        import -window root "$before" 2> /dev/null
        for _ in $(seq 1 24); do
            sleep 0.5
            import -window root "$grab" 2> /dev/null
            diff=$(compare -metric AE -fuzz 8% "$before" "$grab" null: 2>&1)
            [ "${diff%%.*}" -lt 7680 ] 2> /dev/null && break
            cp "$grab" "$before"
        done
        cp "$grab" "$out/$lang/$1.png"
    }

    # Saves the play screen after a pause: it never settles.
    snap_play() {
        sleep "$2"
        import -window root "$out/$lang/$1.png"
    }

    click() {
        xdotool mousemove "$1" "$2"
        sleep 0.15
        xdotool mousedown 1
        sleep 0.1
        xdotool mouseup 1
    }

    roll() {
        xdotool keydown d
        sleep 2.5
        xdotool keyup d
    }

    # Main menu -> about, options, editor, a locked level -> main menu.
    tour() {
        local p="$1"
        click 665 310                      # About
        snap "$p-about" 2.5
        click 100 440                      # Back
        wait_screen "$p-menu-after-about" $MAIN_MENU
        click 665 240                      # Options
        wait_screen "$p-options" $OPTIONS_SCREEN
        click 490 441                      # Cancel
        wait_screen "$p-menu-after-options" $MAIN_MENU
        click 665 170                      # Editor: pick a slot first
        snap "$p-editor-slots" 2
        click 200 100
        click 670 212                      # OK
        snap "$p-editor" 3
        click 735 40                       # the editor's menu
        snap "$p-editor-menu" 1.5
        click 400 332                      # Main menu
        snap "$p-editor-exit-question" 1.5
        click 320 304                      # Yes
        wait_screen "$p-menu-after-editor" $MAIN_MENU
        click 665 100                      # Play
        wait_screen "$p-play-menu" $PLAY_MENU
        click 665 100                      # the campaign
        wait_screen "$p-slot-browser" $SLOT_LIST
        click 200 190                      # slot 3: locked
        click 670 212                      # OK
        snap "$p-slot-locked-notice" 1.5
        click 400 304                      # OK
        sleep 1
        click 670 301                      # Back
        wait_screen "$p-play-menu-again" $PLAY_MENU
        click 665 380                      # Back
        wait_screen "$p-menu-after-tour" $MAIN_MENU
    }

    # Types TEXT into the box at (X, Y) through the on-screen keyboard,
    # first deleting COUNT letters; shots start with NAME.
    type_into() {
        click "$1" "$2"
        snap "$5-keyboard" 2
        for _ in $(seq 1 "$4"); do xdotool key BackSpace; done
        xdotool type --delay 60 "$3"
        xdotool key Return
        wait_screen "$5-form" $LOGIN_SCREEN
    }

    # Main menu -> login, a refused login, the list, a download, its play
    # and vote -> main menu.
    online() {
        local p="$1" row="$2" slot="$3"
        click 665 100                      # Play
        wait_screen "$p-online-play-menu" $PLAY_MENU
        click 665 240                      # Online
        wait_screen "$p-login" $LOGIN_SCREEN
        type_into 470 113 ann 0 "$p-login-name"
        type_into 470 189 wrong 0 "$p-login-password"
        click 470 272                      # Log in
        snap "$p-login-refused" 4
        click 400 304                      # OK
        wait_screen "$p-login-again" $LOGIN_SCREEN
        type_into 470 189 ann-pass 5 "$p-login-right-password"
        click 470 272                      # Log in
        wait_screen "$p-online-browser" $ONLINE_BROWSER
        sleep 1
        click 180 97                       # Newest
        snap "$p-online-list" 3
        click 300 "$row"
        click 485 411                      # Download: pick a slot
        wait_screen "$p-online-save-slots" $SLOT_LIST
        click 200 "$slot"
        click 670 212                      # OK
        snap "$p-online-saved" 3
        click 650 411                      # Back
        wait_screen "$p-online-back" $PLAY_MENU
        click 665 170                      # the downloaded levels
        wait_screen "$p-downloaded" $SLOT_LIST
        click 200 "$slot"
        click 670 212                      # OK
        wait_screen "$p-online-play" $PLAY_SCREEN
        roll
        snap_play "$p-online-results" 2
        click 500 150                      # Like
        snap_play "$p-online-voted" 2
        click 735 40                       # Pause
        wait_screen "$p-online-pause" $PAUSE_MENU
        click 655 201                      # Level list
        wait_screen "$p-online-slots-after" $SLOT_LIST
        click 670 301                      # Back
        wait_screen "$p-online-play-menu-after" $PLAY_MENU
        click 665 380                      # Back
        wait_screen "$p-online-menu-after" $MAIN_MENU
    }

    # The campaign's first level: played, finished, restarted, paused, left.
    campaign() {
        local p="$1"
        click 665 100                      # Play
        wait_screen "$2" $PLAY_MENU
        click 665 100                      # the campaign
        wait_screen "$3" $SLOT_LIST
        click 200 100                      # slot 1
        click 670 212                      # OK
        wait_screen "$4" $PLAY_SCREEN
        roll
        snap_play "$5" 2
        click 735 40                       # Pause
        wait_screen "$p-pause-finished" $PAUSE_MENU
        click 655 137                      # Restart
        sleep 1.5
        click 320 304                      # Yes
        wait_screen "$p-play-again" $PLAY_SCREEN
        xdotool mousemove 400 300 mousedown 1
        sleep 0.05
        xdotool mousemove 400 200
        sleep 0.05
        xdotool mousemove 400 60 mouseup 1   # flick upwards: a jump
        sleep 1
        import -window root "$out/$lang/$6.png"
        click 735 40                       # Pause
        wait_screen "$7" $PAUSE_MENU
        click 655 265                      # Main menu
        snap "$8" 1.5
        click 320 304                      # Yes
        wait_screen "$p-back-in-menu" $PLAY_MENU
        click 665 380                      # Back
        wait_screen "$p-main-menu-again" $MAIN_MENU
    }

    stdbuf -oL "$binary" > "stdout$run.txt" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
        grep -q "Start-up complete" "stdout$run.txt" 2> /dev/null && break
        sleep 0.1
    done
    if [ "$run" = 1 ]; then
        wait_screen 01-language $LANGUAGE_PANEL
        click 320 304                      # English
        wait_screen 02-sound $SOUND_PANEL
        click 320 304                      # Yes
        wait_screen 03-main-menu $MAIN_MENU
        if [ "$6" != online ]; then
            campaign 0x 04-play-menu 05-slot-browser 06-play 06-results 07-playing 08-pause 09-exit-question
            tour 11-en
        fi
        online 11-en 276 100
        click 665 240                      # Options
        wait_screen 12-options $OPTIONS_SCREEN
        click 228 368                      # Srpski
        snap 13-options-serbian 0.5
        click 310 441                      # OK
        wait_screen 14-main-menu-serbian $MAIN_MENU
    else
        wait_screen 20-second-run-sound $SOUND_PANEL
        click 320 304
        wait_screen 21-second-run-menu $MAIN_MENU
        tour 21-sr
        online 21-sr 232 145
        campaign 21-sr 21-sr-play-menu-for-results 21-sr-slots-for-results 21-sr-play 21-sr-results \
            21-sr-playing 21-sr-pause 21-sr-exit-question-over-play
    fi
    click 665 380                          # Exit
    wait_screen "$([ "$run" = 1 ] && echo 15 || echo 22)-exit-question" $QUESTION_OVER_MENU
    click 320 304                          # Yes
    sleep 2
    kill "$pid" 2> /dev/null
    wait "$pid"
    exit 0
fi

REL=${1:?old release build folder}
SRC=${2:?old source folder}
OUT=${3:?output folder}
QLV=${4:?a qlv that knows the beaten key}   # the old one does not; the file format is the same
RUNS=${5:-1 2}
OUT=$(cd "$(dirname "$OUT")" && pwd)/$(basename "$OUT")
mkdir -p "$OUT"
WORK=$(mktemp -d /tmp/quillo-before-XXXXXX)
SERVER_DATA=$(mktemp -d /tmp/quillo-before-server-XXXXXX)
cp -r "$REL/game/." "$WORK/"
rm -f "$WORK/settings.ini" "$WORK/vexa.log"

# The same short rooms as the current run: the campaign's first level, and
# two levels by bob on a level server of the old revision's own.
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
"$REL/tools/qlv" --tileset "$SRC/assets/tileset.xml" compile "$WORK/room.txt" "$WORK/Levels/campaign0.qlv" > /dev/null ||
    { echo "the test room does not compile"; exit 1; }
"$REL/tools/quillo-server" --port 0 --data "$SERVER_DATA/data" --tileset "$SRC/assets/tileset.xml" \
    > "$SERVER_DATA/server.out" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2> /dev/null; rm -rf "$WORK" "$SERVER_DATA"' EXIT
port=""
for _ in $(seq 1 100); do
    port=$(sed -n 's|^quillo-server: listening on http://127.0.0.1:\([0-9]*\)/quillo/$|\1|p' "$SERVER_DATA/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "the level server did not start"; exit 1; }
url="http://127.0.0.1:$port/quillo"
for name in ann bob; do
    curl -s -c "$SERVER_DATA/$name.txt" -d "user_name=$name&user_password=$name-pass" "$url/test_login.php" > /dev/null
done
for n in 1 2; do
    sed -e "s/^title: .*/title: Sunny Lane $n/" -e "s/^author: .*/author: bob/" -e "/^levelId/d" \
        -e "/^authorId/d" -e "s/^campaignMark: .*/beaten: 1/" "$WORK/room.txt" > "$SERVER_DATA/room$n.txt"
    "$QLV" --tileset "$SRC/assets/tileset.xml" compile "$SERVER_DATA/room$n.txt" \
        "$SERVER_DATA/room$n.qlv" > /dev/null || { echo "online room $n does not compile"; exit 1; }
    answer=$(curl -s -b "$SERVER_DATA/bob.txt" -F "Smola=kv gdi ktv." -F "LEVEL=@$SERVER_DATA/room$n.qlv" \
        "$url/test_lvlupload.php")
    [ "${answer:0:1}" = 0 ] || { echo "online room $n upload answered '$answer'"; exit 1; }
done
printf '[net]\nserver=http://127.0.0.1:%s\n' "$port" > "$WORK/settings.ini"
[ "$RUNS" = 2 ] && printf '[misc]\nlanguage=1\n' >> "$WORK/settings.ini"

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
for run in $RUNS; do
    rm -f "$WORK/creds.dat" "$WORK/cookie.txt"
    timeout 2400 "$SRC/scripts/with-xvfb" bash "$0" --inner "$WORK" "$OUT" "$REL/quillo" "$run" "${6:-all}"
done
echo "before shots in $OUT"
