#!/bin/bash
# Instructions the level server spends per list request, counted by
# callgrind (the same on a busy machine as on an idle one): the server runs
# under valgrind, a warm-up pass fills the caches, the counters are zeroed,
# COUNT requests of each kind are sent on keep-alive connections, and the
# instructions of the serving threads are divided by COUNT.
# Usage: callgrind.sh RELEASE_BUILD_DIR DATA_DIR [COUNT] [SERVER OPTIONS...]
# for example --answer-cache 0 to count without the answer cache.
# KINDS="search" counts only those kinds; PAGES=1 asks only for the first
# page (the default spreads the requests over the first 50 pages).
set -u
here=$(cd "$(dirname "$0")" && pwd)
server="$1/tools/quillo-server"
data="$2"
count="${3:-500}"
shift 3 2>/dev/null || shift $#
work=$(mktemp -d)
trap 'kill $server_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

valgrind --tool=callgrind --callgrind-out-file="$work/cg.%p" --separate-threads=no \
    "$server" --port 0 --data "$data" --tileset "$here/../../assets/tileset.xml" "$@" > "$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 1 600); do
    port=$(sed -n 's|^quillo-server: listening on http://127.0.0.1:\([0-9]*\)/quillo/$|\1|p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "server did not start"; cat "$work/server.out"; exit 1; }

for kind in ${KINDS:-newest rated search author}; do
    python3 "$here/requests.py" "$port" "$kind" 100 || exit 1
    callgrind_control -z "$server_pid" > /dev/null 2>&1
    python3 "$here/requests.py" "$port" "$kind" "$count" || exit 1
    callgrind_control -d "$kind" "$server_pid" > /dev/null 2>&1
    out=$(ls -t "$work"/cg.* | head -n 1)
    total=$(callgrind_annotate "$out" 2>/dev/null | sed -n 's/^\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,)
    echo "$kind: $((total / count)) instructions per request"
    [ -n "${CALLGRIND_KEEP:-}" ] && cp "$out" "$CALLGRIND_KEEP.$kind"
done
