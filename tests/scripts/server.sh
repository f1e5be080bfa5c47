#!/bin/bash
# The level server as operators run it: it starts on a free port, answers a
# request, writes one log line per request without the form's fields, and
# stops cleanly (exit status 0) on SIGTERM and on SIGINT.
# Usage: server.sh RELEASE_BUILD_DIR SOURCE_DIR
set -u
server="$1/tools/quillo-server"
[ -x "$server" ] || { echo "missing $server"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for signal in TERM INT; do
    out="$work/out-$signal.txt"
    "$server" --port 0 --data "$work/data-$signal" --tileset "$2/assets/tileset.xml" > "$out" 2>&1 &
    pid=$!
    port=""
    for _ in $(seq 1 100); do
        port=$(sed -n 's|^quillo-server: listening on http://127.0.0.1:\([0-9]*\)/quillo/$|\1|p' "$out")
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { fail "$signal: no listening line"; kill "$pid"; continue; }
    answer=$(curl -s -d "user_name=ann&user_password=secret-word" "http://127.0.0.1:$port/quillo/test_login.php" | head -c 1)
    [ "$answer" = 0 ] || fail "$signal: first login answered '$answer', not 0"
    kill -s "$signal" "$pid"
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$signal: still running 5 s after the signal"
        kill -9 "$pid"
    fi
    wait "$pid"
    status=$?
    [ "$status" = 0 ] || fail "$signal: exit status $status"
    grep -qE "^[0-9-]+ [0-9:]+ 127\.0\.0\.1 POST /quillo/test_login\.php 200 [0-9]+$" "$out" \
        || fail "$signal: no log line for the login"
    grep -q "secret-word\|ann" "$out" && fail "$signal: the log shows form fields"
    grep -qx "quillo-server: stopped" "$out" || fail "$signal: no stop line"
done

[ "$failures" -eq 0 ] && echo "server: all checks passed"
exit "$failures"
