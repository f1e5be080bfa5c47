#!/bin/bash
# Two level servers sharing one throwaway PostgreSQL behind nginx, as a
# larger installation runs them: every request goes through nginx to either
# node; a session made on one node works on the other; levels, lists and
# votes are the same from both; killing one node leaves the service up.
# Usage: server_cluster.sh RELEASE_BUILD_DIR SOURCE_DIR
set -u
if [ -z "${QUILLO_TEST_DB:-}" ]; then
    exec "$2/scripts/with-postgresql" bash "$0" "$@"
fi
server="$1/tools/quillo-server"
qlv="$1/tools/qlv --tileset $2/assets/tileset.xml"
[ -x "$server" ] || { echo "missing $server"; exit 1; }
command -v nginx > /dev/null || { echo "nginx is not installed"; exit 1; }
work=$(mktemp -d)
pids=()
nginx_pid=""
# nginx is stopped with SIGTERM: its master then ends its workers too.
trap '[ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null; for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
      wait 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work" || exit 1

start_node() {
    : > "node$1.out"
    "$server" --port 0 --data "node$1" --db "$QUILLO_TEST_DB" --tileset "$2/assets/tileset.xml" \
        --trusted-proxy 127.0.0.1 > "node$1.out" 2>&1 &
    pids+=($!)
    eval "node$1_pid=$!"
    for _ in $(seq 1 100); do
        port=$(sed -n 's|^quillo-server: listening on http://127.0.0.1:\([0-9]*\)/quillo/$|\1|p' "node$1.out")
        [ -n "$port" ] && { eval "node$1_port=$port"; return 0; }
        sleep 0.1
    done
    cat "node$1.out"
    return 1
}
start_node 1 "$2" || { echo "node 1 did not start"; exit 1; }
start_node 2 "$2" || { echo "node 2 did not start"; exit 1; }

# nginx in front, on a port found free (tried again on another when taken).
start_nginx() {
    front=$((20000 + RANDOM % 40000))
    mkdir -p nginx/logs
    cat > nginx/nginx.conf <<CONF
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 256; }
http {
    access_log off;
    upstream levels { server 127.0.0.1:$node1_port max_fails=1 fail_timeout=30s; server 127.0.0.1:$node2_port; }
    server {
        listen 127.0.0.1:$front;
        client_max_body_size 4m;
        location /quillo/ {
            proxy_pass http://levels;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header X-Real-IP \$remote_addr;
        }
    }
}
CONF
    nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" 2> nginx/start.txt &
    nginx_pid=$!
    for _ in $(seq 1 50); do
        kill -0 "$nginx_pid" 2>/dev/null || break
        [ "$(curl -s "http://127.0.0.1:$front/quillo/health")" = ok ] && return 0
        sleep 0.1
    done
    kill "$nginx_pid" 2>/dev/null
    wait "$nginx_pid" 2>/dev/null
    nginx_pid=""
    return 1
}
for _ in 1 2 3 4 5; do start_nginx && break; done
[ -n "$nginx_pid" ] || { echo "nginx did not start"; cat nginx/start.txt; exit 1; }

at() { echo "http://127.0.0.1:$1/quillo/$2"; }
# The little-endian word at a byte offset of a file.
word() { od -A n -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }

[ "$(curl -s "$(at $front health)")" = ok ] || fail "health through nginx"
curl -s -c ann.txt -d "user_name=ann&user_password=ann-pass" "$(at $front test_login.php)" | head -c 1 | grep -q 0 \
    || fail "ann's first login"
curl -s -c bob.txt -d "user_name=bob&user_password=bob-pass" "$(at $front test_login.php)" | head -c 1 | grep -q 0 \
    || fail "bob's first login"

ids=()
for n in 1 2 3 4 5 6; do
    {
        echo "title: Cluster $n"; echo "author: ann"; echo "beaten: 1"; echo "map:"
        row=..........
        echo "S${row:0:$n}#${row:$n}"; echo "${row}.F"
    } > "level$n.txt"
    $qlv compile "level$n.txt" "level$n.qlv" > /dev/null || { fail "cannot compile level $n"; continue; }
    answer=$(curl -s -b ann.txt -F "Smola=kv gdi ktv." -F "LEVEL=@level$n.qlv" "$(at $front test_lvlupload.php)")
    case "$answer" in 0*) ids+=("${answer#0}") ;; *) fail "upload $n answered '$answer'" ;; esac
done
[ "$(printf '%s\n' "${ids[@]}" | sort -u | wc -l)" = 6 ] || fail "six uploads did not get six ids: ${ids[*]}"
grep -q test_lvlupload node1.out && grep -q test_lvlupload node2.out || fail "nginx did not use both nodes"

curl -s -o list.bin -F TITLE= -F OPTION=1 -F page=1 "$(at $front test_getlevels.php)"
[ "$(word list.bin 2)" = 6 ] || fail "the list through nginx has $(word list.bin 2) levels, not 6"
for id in "${ids[@]}"; do
    curl -s -f -o a.qlv -d "id=$id" "$(at "$node1_port" test_dl.php)" \
        && curl -s -f -o b.qlv -d "id=$id" "$(at "$node2_port" test_dl.php)" && cmp -s a.qlv b.qlv \
        || fail "level $id differs between the nodes"
    [ "$(curl -s -b bob.txt -F action=vote -F "id=$id" -F "submit=+" "$(at $front test_vote.php)")" = 0 ] \
        || fail "bob's vote on $id"
done
# Sessions live in the database: each node knows the other's.
for port in "$node1_port" "$node2_port"; do
    [ "$(curl -s -b bob.txt -F action=vote -F "id=${ids[0]:-0}" -F "submit=-" "$(at "$port" test_vote.php)")" = 1 ] \
        || fail "a second vote on node $port was not refused as repeated"
    [ "$(curl -s -b ann.txt -F action=vote -F "id=${ids[0]:-0}" -F "submit=+" "$(at "$port" test_vote.php)")" = 2 ] \
        || fail "ann voted for her own level on node $port"
done
curl -s -o own.bin -F TITLE= -F OPTION=3 -F BY_WHOM=ann -F page=1 "$(at $front test_getlevels.php)"
[ "$(word own.bin 2)" = 6 ] || fail "ann's own list has $(word own.bin 2) levels"

kill -9 "$node1_pid"
wait "$node1_pid" 2>/dev/null
for n in 1 2 3 4; do
    curl -s -o after.bin -F TITLE=Cluster -F OPTION=1 -F page=1 "$(at $front test_getlevels.php)"
    [ "$(head -c 1 after.bin)" = 0 ] && [ "$(word after.bin 2)" = 6 ] || fail "list $n after node 1 died"
done
curl -s -d "user_name=ann&user_password=ann-pass" "$(at $front test_login.php)" | head -c 1 | grep -q 0 \
    || fail "login after node 1 died"

[ "$failures" -eq 0 ] && echo "server_cluster: all checks passed"
exit "$failures"
