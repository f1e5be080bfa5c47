#!/bin/bash
# The Debian package end to end: builds the .deb files from the release build,
# unpacks the game's package into a temporary root, starts the installed game
# on a private X server with HOME in a temporary folder and no XDG variables,
# answers the first-run questions, plays the first campaign level for a
# moment and quits with F12; a second start goes from the main menu into
# the level editor.
# Afterwards every file the game wrote is in the player's folders under that
# HOME (mode 0700, settings.ini in the config folder, the log and the
# campaign levels in the data folder), the unpacked root and the folder the
# game was started from are unchanged, and the log holds no error besides the
# first run's missing settings.ini. Every screen is saved under
# BUILD/package/ (main-menu.png, play.png and editor.png among them).
# Usage: package.sh RELEASE_BUILD_DIR SOURCE_DIR
set -u

PANEL=112,123,160      # dialog panels
BUTTON=105,116,147     # menu buttons
DARK=15,31,20          # backdrop of the slot browser
QUESTION="100,100,0,0,0 220,140,$PANEL"
MAIN_MENU="300,40,255,187,116 580,100,$BUTTON 580,310,$BUTTON 580,380,$BUTTON"
PLAY_MENU="300,40,255,187,116 580,100,$BUTTON !580,310,$BUTTON 580,380,$BUTTON"
SLOT_BROWSER="10,10,$DARK 600,200,127,139,177 !30,100,$PANEL"
PLAY_SCREEN="735,40,107,117,149 65,435,96,105,133 !10,10,$DARK"
EDITOR_TILES="60,40,$BUTTON 200,250,$PANEL 735,40,$BUTTON !10,10,$DARK"

if [ "${1:-}" = "--inner" ]; then
    binary="$2"
    shots="$3"
    run="$4"
    grab="$shots/grab.png"

    # True when every "x,y,r,g,b" probe is within 40 per channel of the grab
    # ("!x,y,r,g,b": is not).
    matches() {
        local probe x y r g b want
        for probe in "$@"; do
            want=0
            if [ "${probe:0:1}" = "!" ]; then want=1; probe=${probe:1}; fi
            IFS=, read -r x y r g b <<< "$probe"
            convert "$grab" -format "%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]" info: |
                awk -v r="$r" -v g="$g" -v b="$b" -v want="$want" '{ far = $1 - r > 40 || r - $1 > 40 ||
                    $2 - g > 40 || g - $2 > 40 || $3 - b > 40 || b - $3 > 40; exit far != want }' || return 1
        done
    }
    stop() {   # F12 quits at once; the exit status is the game's
        xdotool key F12
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "FAIL: the game still runs after F12"
            kill "$pid"
            exit 93
        fi
        wait "$pid"
        exit $?
    }
    # Waits until the screen matches in two grabs in a row, then saves it as NAME.png.
    wait_screen() {
        local name="$1" hits=0
        shift
        for _ in $(seq 1 150); do
            kill -0 "$pid" 2>/dev/null || { echo "FAIL: the game ended while waiting for $name"; exit 92; }
            import -window root "$grab" 2>/dev/null
            if matches "$@"; then
                hits=$((hits + 1))
                [ "$hits" -ge 2 ] && { cp "$grab" "$shots/$name.png"; return 0; }
            else
                hits=0
            fi
            sleep 0.2
        done
        cp "$grab" "$shots/$name-timeout.png"
        echo "FAIL: screen $name did not appear (see $shots/$name-timeout.png)"
        kill "$pid"
        exit 94
    }
    click() {
        xdotool mousemove "$1" "$2"
        sleep 0.15
        xdotool mousedown 1
        sleep 0.1
        xdotool mouseup 1
    }
    # Answers every start-up question with its left button (English, Yes)
    # until the main menu shows, saved as NAME.png; `answered` counts them.
    answer_until_menu() {
        answered=0
        for _ in $(seq 1 150); do
            kill -0 "$pid" 2>/dev/null || { echo "FAIL: the game ended before the main menu"; exit 92; }
            import -window root "$grab" 2>/dev/null
            if matches $MAIN_MENU; then
                sleep 0.5
                import -window root "$shots/$1.png" 2>/dev/null
                return 0
            fi
            if matches $QUESTION; then
                sleep 0.5   # the panel's slide settles
                click 320 304
                answered=$((answered + 1))
                sleep 1
            fi
            sleep 0.2
        done
        cp "$grab" "$shots/$1-timeout.png"
        echo "FAIL: the main menu did not appear (see $shots/$1-timeout.png)"
        kill "$pid"
        exit 94
    }

    stdbuf -oL "$binary" > "stdout$run.txt" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
        grep -q "Start-up complete" "stdout$run.txt" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q "Start-up complete" "stdout$run.txt" || { echo "FAIL: no start-up"; cat "stdout$run.txt"; kill "$pid"; exit 91; }

    if [ "$run" = 1 ]; then
        answer_until_menu main-menu        # language and sound
        [ "$answered" = 2 ] || { echo "FAIL: $answered start-up questions instead of 2"; kill "$pid"; exit 95; }
        click 665 100                      # Play
        wait_screen play-menu $PLAY_MENU
        click 665 100                      # the campaign, read from the player's copy
        wait_screen slot-browser $SLOT_BROWSER
        click 200 100                      # slot 1
        click 670 212                      # OK
        wait_screen play-start $PLAY_SCREEN
        xdotool keydown d
        sleep 1.5
        xdotool keyup d
        sleep 0.3
        import -window root "$shots/play.png"
    else
        # The language is kept in the player's settings: only the sound is asked.
        answer_until_menu main-menu-again
        [ "$answered" = 1 ] || { echo "FAIL: $answered start-up questions instead of 1"; kill "$pid"; exit 95; }
        click 665 170                      # Editor
        wait_screen editor-slots $SLOT_BROWSER
        click 200 100                      # slot 1
        click 670 212                      # OK
        sleep 2
        xdotool key space                  # the tile panel
        wait_screen editor $EDITOR_TILES
    fi
    stop
fi

SELF=$(readlink -f "$0")
REL=${1:?release build folder}
SRC=${2:?source folder}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -f "$REL/CPackConfig.cmake" ] || { echo "FAIL: $REL is not configured"; exit 1; }
for archive in quillo-data-1.pk7 quillo-data-2.pk7 quillo-arm-patch-2.pk7; do
    [ -f "$REL/game/$archive" ] || { echo "FAIL: $REL/game/$archive is not built"; exit 1; }
done
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_VIDEODRIVER=x11
WORK=$(mktemp -d /tmp/quillo-package-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# ---- the packages ----------------------------------------------------------------
(cd "$REL" && cpack -G DEB -B "$WORK/debs" > "$WORK/cpack.txt" 2>&1) || { cat "$WORK/cpack.txt"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$WORK"/debs/quillo_*.deb 2>/dev/null | head -1)
server_deb=$(ls "$WORK"/debs/quillo-server_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] && [ -n "$server_deb" ] || { ls "$WORK/debs"; echo "FAIL: the .deb files were not made"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl1.2debian libsdl-mixer1.2 libegl1 libgles1 libchipmunk7 libcurl4 libgl1-mesa-dri; do
    [[ ", $depends," == *", $lib"[\ ,]* ]] || fail "quillo does not depend on $lib ($depends)"
done
[[ "$(dpkg-deb -f "$server_deb" Depends)" == *libsodium23* ]] || fail "quillo-server does not depend on libsodium23"
[[ "$(dpkg-deb -c "$server_deb")" == *" ./usr/sbin/quillo-server"* ]] || fail "quillo-server is not in usr/sbin"

ROOT="$WORK/root"
dpkg-deb -x "$deb" "$ROOT" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for f in usr/games/quillo usr/bin/qlv usr/bin/replay usr/share/quillo/quillo-data-1.pk7 \
         usr/share/quillo/Levels/campaign0.qlv usr/share/quillo/Levels/campaign.dat \
         usr/share/applications/org.quillo.Quillo.desktop usr/share/metainfo/org.quillo.Quillo.metainfo.xml \
         usr/share/icons/hicolor/16x16/apps/quillo.png usr/share/icons/hicolor/256x256/apps/quillo.png \
         usr/share/icons/hicolor/scalable/apps/quillo.svg usr/share/man/man6/quillo.6.gz \
         usr/share/man/man1/qlv.1.gz usr/share/man/man1/replay.1.gz; do
    [ -f "$ROOT/$f" ] || fail "$f is not in the package"
done
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net "$ROOT/usr/share/metainfo/org.quillo.Quillo.metainfo.xml" > "$WORK/appstream.txt" 2>&1 ||
        { cat "$WORK/appstream.txt"; fail "the metainfo does not validate"; }
fi
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$ROOT/usr/share/applications/org.quillo.Quillo.desktop" || fail "the desktop entry does not validate"
fi

# The installed replay finds the installed data by itself and completes the
# shipped first level with its solution.
mkdir "$WORK/replay"
(cd "$WORK/replay" && HOME="$WORK/replay" "$ROOT/usr/bin/replay" "$ROOT/usr/share/quillo/Levels/campaign0.qlv" \
    "$SRC/assets/levels/campaign0.solution.txt" > out.txt 2>&1)
tail -1 "$WORK/replay/out.txt" | grep -q '^complete ' || { tail -5 "$WORK/replay/out.txt"; fail "the installed replay did not complete campaign0"; }

# ---- the installed game ------------------------------------------------------------
listing() { (cd "$1" && find . -printf '%p %y %s %m %T@\n' | sort); }
mkdir "$WORK/home" "$WORK/cwd"
rm -rf "$REL/package"
mkdir -p "$REL/package"
listing "$ROOT" > "$WORK/root-before.txt"
for run in 1 2; do
    (cd "$WORK/cwd" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$WORK/home" \
        timeout 300 "$SRC/scripts/with-xvfb" bash "$SELF" --inner "$ROOT/usr/games/quillo" "$REL/package" "$run")
    status=$?
    [ "$status" -eq 0 ] || fail "the installed game's run $run ended with status $status"
    [ "$run" = 1 ] && cp "$WORK/home/.local/share/quillo/vexa.log" "$WORK/vexa-run1.log" 2>/dev/null
done
listing "$ROOT" > "$WORK/root-after.txt"
diff "$WORK/root-before.txt" "$WORK/root-after.txt" > "$WORK/root-diff.txt" ||
    { cat "$WORK/root-diff.txt"; fail "the installed tree changed"; }
written=$(cd "$WORK/cwd" && ls -A | grep -v '^stdout[12].txt$')
[ -z "$written" ] || fail "files written in the starting folder: $written"

DATA="$WORK/home/.local/share/quillo"
CONFIG="$WORK/home/.config/quillo"
for folder in "$DATA" "$CONFIG"; do
    [ -d "$folder" ] && [ "$(stat -c %a "$folder")" = 700 ] || fail "$folder is not a 0700 folder"
done
[ -f "$CONFIG/settings.ini" ] || fail "settings.ini is not in the config folder"
language=$(awk -F= '/^\[/ { section = $0 } section == "[misc]" && $1 == "language" { print $2 }' \
    "$CONFIG/settings.ini" 2> /dev/null)
[ "$language" = 0 ] || fail "settings.ini holds misc/language '${language:-}' instead of 0"
[ -f "$DATA/vexa.log" ] || fail "vexa.log is not in the data folder"
cmp -s "$ROOT/usr/share/quillo/Levels/campaign29.qlv" "$DATA/Levels/campaign29.qlv" ||
    fail "the campaign was not copied into the data folder"
stray=$(cd "$WORK/home" && find . -type f | grep -v -e '^\./\.local/share/quillo/' -e '^\./\.config/quillo/' -e '^\./\.cache/')
[ -z "$stray" ] || fail "files outside the player's folders: $stray"
errors=$(cat "$WORK/vexa-run1.log" "$DATA/vexa.log" 2>/dev/null | grep -F "[ERROR]" |
    grep -vF "File $CONFIG/settings.ini not found")
[ -z "$errors" ] || fail "errors in the log: $errors"

[ "$failures" -eq 0 ] || exit 1
echo "package: quillo and quillo-server built; the installed game played and edited, writing only its player folders"
