#!/bin/bash
# The headless programs link no SDL (nor its image and sound parts), EGL,
# GLES, X11 or Chipmunk: ldd of each of them must name none of those.
# Arguments: release build folder, source folder. QUILLO_CORE_TEST names the
# core-only test binary of the test build.
set -u
BUILD="$1"
fail() { echo "FAIL: $*"; exit 1; }

# Programs that must run without a display; add new ones here.
BINARIES=(
    "$BUILD/tools/quillo-server"
    "$BUILD/tools/qlv"
    "$BUILD/tools/campaignindex"
    "$BUILD/tools/replay"
    "${QUILLO_CORE_TEST:-}"
)
FORBIDDEN='lib(SDL[0-9]?(_[a-z]+)?|EGL|GLESv1_CM|X11|chipmunk)[-.]'

# The pattern does find the libraries in the game itself, so a miss below
# means the program is clean, not that the check is blind.
ldd "$BUILD/quillo" | grep -qE "$FORBIDDEN" || fail "the check finds no display library in $BUILD/quillo"

for binary in "${BINARIES[@]}"; do
    [ -n "$binary" ] && [ -x "$binary" ] || fail "missing program: '$binary'"
    libs=$(ldd "$binary") || fail "ldd $binary"
    found=$(grep -oE "$FORBIDDEN[^ ]*" <<<"$libs" | sort -u | tr '\n' ' ')
    [ -z "$found" ] || fail "$binary links $found"
    echo "ok: $binary"
done
