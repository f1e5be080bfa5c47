#!/bin/bash
# Load test of the level server's lists against nginx serving a static file
# of the same size, in the same run, on the same machine.
# Usage: run.sh RELEASE_BUILD_DIR DATA_DIR [SECONDS] [CONNECTIONS] [SERVER OPTIONS...]
# (for example --answer-cache 0 to measure without the list answer cache)
# DATA_DIR holds a database filled beforehand, for example:
#   bench/server/make-levels.py 100000 /tmp/levels
#   build/tools/quillo-server --data DATA_DIR --import /tmp/levels
set -u
here=$(cd "$(dirname "$0")" && pwd)
server="$1/tools/quillo-server"
data="$2"
seconds="${3:-10}"
connections="${4:-16}"
shift 4 2>/dev/null || shift $#
work=$(mktemp -d)
trap 'kill $server_pid $nginx_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

"$server" --port 0 --data "$data" --tileset "$here/../../assets/tileset.xml" --trusted-proxy 127.0.0.1 \
    --per-address 100000 --logins-per-hour 1000000 --login-burst 100000 \
    --accounts-per-hour 1000000 --account-burst 100000 "$@" > "$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    port=$(sed -n 's|^quillo-server: listening on http://127.0.0.1:\([0-9]*\)/quillo/$|\1|p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "server did not start"; cat "$work/server.out"; exit 1; }

# nginx with a file as large as one page of the newest list.
size=$(curl -s -F TITLE= -F OPTION=1 -F page=1 "http://127.0.0.1:$port/quillo/test_getlevels.php" | wc -c)
mkdir -p "$work/nginx/logs" "$work/nginx/root"
head -c "$size" /dev/urandom > "$work/nginx/root/page.bin"
nginx_port=$((port + 1))
cat > "$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    server { listen 127.0.0.1:$nginx_port; root $work/nginx/root; }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
sleep 0.5

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); server options: ${*:-none}"
echo "levels: $(sqlite3 "$data/quillo.db" 'SELECT total FROM level_counts WHERE author = "*"'), answer size $size bytes, $connections connections, $seconds s each"
wrk -t2 -c"$connections" -d"${seconds}s" -s "$here/static.lua" "http://127.0.0.1:$nginx_port/page.bin" | tail -1
for kind in newest rated search author; do
    LIST=$kind wrk -t2 -c"$connections" -d"${seconds}s" -s "$here/list.lua" "http://127.0.0.1:$port" | tail -1
done
echo "during a login storm (8 connections logging in without pause):"
wrk -t1 -c8 -d"$((seconds + 2))s" -s "$here/login.lua" "http://127.0.0.1:$port" > "$work/storm.txt" &
storm=$!
sleep 1
LIST=newest wrk -t2 -c"$connections" -d"${seconds}s" -s "$here/list.lua" "http://127.0.0.1:$port" | tail -1
wait $storm
grep -E "Requests/sec|Non-2xx" "$work/storm.txt" | sed 's/^/  logins: /'
echo "50 clients logging in together (each its own account and address):"
python3 "$here/login50.py" "$port" make
python3 "$here/login50.py" "$port" > "$work/login50.txt" &
logins=$!
sleep 0.2
LIST=newest wrk -t2 -c"$connections" -d"${seconds}s" -s "$here/list.lua" "http://127.0.0.1:$port" | tail -1
wait $logins
sed 's/^/  /' "$work/login50.txt"
