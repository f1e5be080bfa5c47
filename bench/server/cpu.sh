#!/bin/bash
# Processor time the level server spends per list request, its own code and
# the kernel's work for it (socket calls, waits, wake-ups) together: wrk
# sends cached list requests for SECONDS, and the server's user and system
# time (from /proc) is divided by the requests answered. Less sensitive to
# other load on the machine than a rate, though not immune to it.
# Usage: cpu.sh RELEASE_BUILD_DIR DATA_DIR [SECONDS] [CONNECTIONS] [SERVER OPTIONS...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
server="$1/tools/quillo-server"
data="$2"
seconds="${3:-5}"
connections="${4:-16}"
shift 4 2>/dev/null || shift $#
work=$(mktemp -d)
trap 'kill $server_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

"$server" --port 0 --data "$data" --tileset "$here/../../assets/tileset.xml" --per-address 100000 "$@" \
    > "$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    port=$(sed -n 's|^quillo-server: listening on http://127.0.0.1:\([0-9]*\)/quillo/$|\1|p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "server did not start"; cat "$work/server.out"; exit 1; }

ticks() { awk '{print $14 + $15}' "/proc/$server_pid/stat"; }
hertz=$(getconf CLK_TCK)
for kind in ${KINDS:-newest search}; do
    # A first pass fills the answer cache.
    LIST=$kind wrk -t1 -c1 -d1s -s "$here/list.lua" "http://127.0.0.1:$port" > /dev/null
    before=$(ticks)
    LIST=$kind wrk -t2 -c"$connections" -d"${seconds}s" -s "$here/list.lua" "http://127.0.0.1:$port" > "$work/wrk.txt"
    after=$(ticks)
    requests=$(sed -n 's/^ *\([0-9]*\) requests in.*/\1/p' "$work/wrk.txt")
    awk -v t=$((after - before)) -v hz="$hertz" -v n="$requests" -v kind="$kind" \
        'BEGIN { printf "%s: %d requests, %.1f us of server processor time each\n", kind, n, t / hz * 1e6 / n }'
done
