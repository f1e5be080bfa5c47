#!/bin/bash
# Nothing answered is lost when the level server is killed: uploads and votes
# run in a loop while the server is killed with SIGKILL at random moments
# and started again on the same database. Afterwards every upload that was
# answered with an id is listed and downloads byte for byte as it did right
# after its answer, every stored level downloads as a readable level, and
# every level's vote count matches its vote rows.
# Usage: server_crash.sh RELEASE_BUILD_DIR SOURCE_DIR [ROUNDS]
# With QUILLO_TEST_DB set (scripts/with-postgresql), the server keeps its
# store in that PostgreSQL database (emptied first) instead of SQLite.
set -u
server="$1/tools/quillo-server"
qlv="$1/tools/qlv --tileset $2/assets/tileset.xml"
rounds="${3:-12}"
[ -x "$server" ] || { echo "missing $server"; exit 1; }
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work" || exit 1
mkdir levels refs

if [ -n "${QUILLO_TEST_DB:-}" ]; then
    store=(--db "$QUILLO_TEST_DB")
    sql() { PGOPTIONS="-c client_min_messages=warning" psql -X -q -A -t -v ON_ERROR_STOP=1 -d "$QUILLO_TEST_DB" -c "$1"; }
    sql "DROP SCHEMA public CASCADE; CREATE SCHEMA public" || { echo "cannot empty $QUILLO_TEST_DB"; exit 1; }
else
    store=()
    sql() { sqlite3 data/quillo.db "$1"; }
fi

# Distinct small levels: a start, a finish and one wall cell that moves;
# more than the rounds can upload.
count=$((rounds * 16 < 200 ? rounds * 16 : 200))
for n in $(seq 1 "$count"); do
    {
        echo "title: Crash $n"
        echo "author: ann"
        echo "beaten: 1"
        echo "map:"
        row=$(printf '%*s' 24 '' | tr ' ' '.')
        for y in 0 1 2 3 4 5 6 7 8; do
            line="$row"
            [ "$y" = $((n % 9)) ] && line="${row:0:$((n / 9))}#${row:$((n / 9 + 1))}"
            [ "$y" = 0 ] && line="S${line:1}"
            [ "$y" = 8 ] && line="${line:0:23}F"
            echo "$line"
        done
    } > "levels/$n.txt"
    $qlv compile "levels/$n.txt" "levels/$n.qlv" > /dev/null || { echo "cannot compile level $n"; exit 1; }
done

start_server() {
    : > server.out
    "$server" --port 0 --data data "${store[@]}" --tileset "$2/assets/tileset.xml" > server.out 2>&1 &
    server_pid=$!
    pids+=("$server_pid")
    port=""
    for _ in $(seq 1 100); do
        port=$(sed -n 's|^quillo-server: listening on http://127.0.0.1:\([0-9]*\)/quillo/$|\1|p' server.out)
        [ -n "$port" ] && return 0
        sleep 0.1
    done
    return 1
}

url() { echo "http://127.0.0.1:$port/quillo/$1"; }

# Uploads the levels still to go as ann and has bob vote for each one;
# "answered.txt" gets "id n" for every upload answered with an id, and
# "refs/id" the level as downloaded right after its answer.
upload_loop() {
    while n=$(head -n 1 todo.txt) && [ -n "$n" ]; do
        answer=$(curl -s -b ann.txt -F "Smola=kv gdi ktv." -F "LEVEL=@levels/$n.qlv" "$(url test_lvlupload.php)") || return
        case "$answer" in
            0*) id=${answer#0}
                echo "$id $n" >> answered.txt
                curl -s -f -o "refs/$id.part" -d "id=$id" "$(url test_dl.php)" && mv "refs/$id.part" "refs/$id"
                curl -s -b bob.txt -F action=vote -F "id=$id" -F "submit=+" "$(url test_vote.php)" >> votes.txt ;;
            1x) ;;   # stored before the last kill, its answer lost
            *) echo "upload of level $n answered '$answer'" >> problems.txt ;;
        esac
        sed -i 1d todo.txt
    done
}

# Both players log in once, before any kill (a login's password hash can
# take longer than a round); their sessions are kept in the store.
start_server "$@" || { fail "no listening line"; cat server.out; exit 1; }
for name in ann bob; do
    curl -s -c "$name.txt" -d "user_name=$name&user_password=$name-pass" "$(url test_login.php)" > /dev/null
    grep -q qsession "$name.txt" || { fail "$name cannot log in"; exit 1; }
done
kill "$server_pid"
wait "$server_pid"

seq 1 "$count" > todo.txt
: > answered.txt
: > votes.txt
for round in $(seq 1 "$rounds"); do
    start_server "$@" || { fail "round $round: no listening line"; cat server.out; break; }
    upload_loop &
    loop_pid=$!
    pids+=("$loop_pid")
    # The kill lands at a random moment once this round has stored a level
    # and its vote (or after 10 s), however slow the machine is today.
    before=$(wc -c < votes.txt)
    for _ in $(seq 1 100); do
        [ "$(wc -c < votes.txt)" -gt "$before" ] && break
        sleep 0.1
    done
    sleep "0.$((RANDOM % 9 + 1))"
    kill -9 "$server_pid"
    wait "$server_pid" 2>/dev/null
    kill "$loop_pid" 2>/dev/null
    wait "$loop_pid" 2>/dev/null
done

start_server "$@" || { fail "restart: no listening line"; exit 1; }
[ -s problems.txt ] && fail "$(cat problems.txt)"
answered=$(wc -l < answered.txt)
[ "$answered" -gt 0 ] || fail "no upload was answered"
while read -r id n; do
    curl -s -f -o got.qlv -d "id=$id" "$(url test_dl.php)" || { fail "answered level $id (file $n) cannot be downloaded"; continue; }
    [ -f "refs/$id" ] && ! cmp -s got.qlv "refs/$id" && fail "level $id changed after the kills"
    $qlv info got.qlv | grep -qx "title: Crash $n" || fail "level $id is not the level uploaded ($n)"
done < answered.txt
for id in $(sql "SELECT id FROM levels"); do
    curl -s -f -o got.qlv -d "id=$id" "$(url test_dl.php)" && $qlv info got.qlv | grep -qx ok \
        || fail "listed level $id has no readable bytes"
done
wrong=$(sql "SELECT COUNT(*) FROM levels WHERE ups + downs <> (SELECT COUNT(*) FROM votes WHERE level_id = levels.id)")
[ "$wrong" = 0 ] || fail "$wrong levels whose vote count differs from their vote rows"
grep -q 0 votes.txt || fail "no vote was counted"
kill "$server_pid"
wait "$server_pid"
echo "server_crash: $rounds kills, $answered answered uploads, $(sql "SELECT COUNT(*) FROM levels") levels stored, $(sql "SELECT COUNT(*) FROM votes") votes"
[ "$failures" -eq 0 ] && echo "server_crash: all checks passed"
exit "$failures"
