#!/bin/bash
# The pvr tool: header fields of a shipped texture, a decode to PNG that
# keeps the file's row order, and refusal of damaged files.
# Arguments: release build folder, source folder.
set -u
PVR="$1/tools/pvr"
MEDIA="$1/stage/data1/media/pvr"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail() { echo "FAIL: $*"; exit 1; }

info=$("$PVR" info "$MEDIA/back32-512.pvr") || fail "info exit status"
for line in "header size   52" "width         512" "height        512" "type 0x19 PVRTC 4bpp" "twiddled"; do
  grep -qF "$line" <<<"$info" || fail "info lacks '$line': $info"
done

"$PVR" decode "$MEDIA/tiletest1.pvr" tiles.png || fail "decode exit status"
size=$(identify -format '%w %h %[channels]' tiles.png) || fail "identify"
[[ "$size" == "256 256 srgba"* ]] || fail "decoded size/channels: $size"
# The file stores the atlas bottom row first: its first rows hold the spare
# stone tiles and the last rows the finish tile's garden floor.
top=$(convert tiles.png -crop 1x1+200+10 -format '%[fx:int(255*a)]' info:)
[[ "$top" == "255" ]] || fail "spare tile not at the top of the stored rows: alpha $top"
star=$(convert tiles.png -crop 1x1+1+1 -format '%[fx:int(255*a)]' info:)
[[ "$star" == "0" ]] || fail "star corner expected transparent in the stored first rows: alpha $star"

head -c 40 "$MEDIA/star.pvr" > short.pvr
"$PVR" info short.pvr > out.txt 2>&1 && fail "truncated header accepted"
grep -qF "not a valid pvr" out.txt || fail "no message for the truncated header: $(cat out.txt)"
head -c 1000 "$MEDIA/star.pvr" > cut.pvr
"$PVR" decode cut.pvr cut.png > out.txt 2>&1 && fail "truncated data decoded"
[[ -e cut.png ]] && fail "a PNG was written for a bad file"
"$PVR" decode missing.pvr x.png > /dev/null 2>&1 && fail "missing file accepted"
"$PVR" > /dev/null 2>&1 && fail "no arguments accepted"
echo "pvr tool ok"
