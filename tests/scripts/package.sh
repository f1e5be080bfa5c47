#!/bin/bash
# The Debian package end to end: builds the .deb files from the release build,
# unpacks the game's package into a temporary root, starts the installed game
# on a private X server with HOME in a temporary folder and no XDG variables,
# answers the first-run questions up to the main menu and quits with F12.
# Afterwards every file the game wrote is in the player's folders under that
# HOME (mode 0700, settings.ini in the config folder, the log and the
# campaign levels in the data folder), the unpacked root and the folder the
# game was started from are unchanged, and the log holds no error besides the
# first run's missing settings.ini. The main menu is saved as
# BUILD/package/main-menu.png.
# Usage: package.sh RELEASE_BUILD_DIR SOURCE_DIR
set -u

PANEL=112,123,160      # the first-run question panels
BUTTON=105,116,147     # main menu buttons
QUESTION="100,100,0,0,0 220,140,$PANEL"
MAIN_MENU="300,40,255,187,116 580,100,$BUTTON 580,310,$BUTTON 580,380,$BUTTON"

if [ "${1:-}" = "--inner" ]; then
    binary="$2"
    shots="$3"
    grab="$shots/grab.png"

    # True when every "x,y,r,g,b" probe is within 40 per channel of the grab.
    matches() {
        local probe x y r g b
        for probe in "$@"; do
            IFS=, read -r x y r g b <<< "$probe"
            convert "$grab" -format "%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]" info: |
                awk -v r="$r" -v g="$g" -v b="$b" '{ exit ($1 - r > 40 || r - $1 > 40 || $2 - g > 40 ||
                    g - $2 > 40 || $3 - b > 40 || b - $3 > 40) }' || return 1
        done
    }

    stdbuf -oL "$binary" > stdout.txt 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
        grep -q "Start-up complete" stdout.txt 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q "Start-up complete" stdout.txt || { echo "FAIL: no start-up"; cat stdout.txt; kill "$pid"; exit 91; }

    # Language, then sound: both questions take their left button (English, Yes).
    at_menu=0
    for _ in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || { echo "FAIL: the game ended before the main menu"; exit 92; }
        import -window root "$grab" 2>/dev/null
        if matches $MAIN_MENU; then
            at_menu=1
            break
        fi
        if matches $QUESTION; then
            sleep 0.5   # let the panel's slide settle before clicking
            xdotool mousemove 320 304 && sleep 0.15 && xdotool mousedown 1 && sleep 0.1 && xdotool mouseup 1
            sleep 1
        fi
        sleep 0.2
    done
    if [ "$at_menu" = 1 ]; then
        sleep 0.5
        import -window root "$shots/main-menu.png" 2>/dev/null
    else
        cp "$grab" "$shots/main-menu-timeout.png"
        echo "FAIL: the main menu did not appear (see $shots/main-menu-timeout.png)"
    fi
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
    status=$?
    [ "$at_menu" = 1 ] || exit 94
    exit $status
fi

SELF=$(readlink -f "$0")
REL=${1:?release build folder}
SRC=${2:?source folder}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -f "$REL/CPackConfig.cmake" ] || { echo "FAIL: $REL is not configured"; exit 1; }
for archive in quillo-data-1.pk7 quillo-data-2.pk7 quillo-arm-patch-2.pk7; do
    [ -f "$REL/game/$archive" ] || { echo "SKIPPED: $REL/game/$archive is not built"; exit 0; }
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

# ---- the installed game ------------------------------------------------------------
listing() { (cd "$1" && find . -printf '%p %y %s %m %T@\n' | sort); }
mkdir "$WORK/home" "$WORK/cwd"
mkdir -p "$REL/package"
listing "$ROOT" > "$WORK/root-before.txt"
(cd "$WORK/cwd" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$WORK/home" \
    "$SRC/scripts/with-xvfb" bash "$SELF" --inner "$ROOT/usr/games/quillo" "$REL/package")
status=$?
[ "$status" -eq 0 ] || fail "the installed game's run ended with status $status"
listing "$ROOT" > "$WORK/root-after.txt"
diff "$WORK/root-before.txt" "$WORK/root-after.txt" > "$WORK/root-diff.txt" ||
    { cat "$WORK/root-diff.txt"; fail "the installed tree changed"; }
written=$(cd "$WORK/cwd" && ls -A | grep -v '^stdout.txt$')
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
errors=$(grep -F "[ERROR]" "$DATA/vexa.log" 2>/dev/null | grep -v "File $CONFIG/settings.ini not found")
[ -z "$errors" ] || fail "errors in the log: $errors"

[ "$failures" -eq 0 ] || exit 1
echo "package: quillo and quillo-server built; the installed game ran to the main menu writing only under HOME"
