#!/usr/bin/env bash
# Runs every fuzz target in turn: first over its whole corpus (the seeds and
# what earlier runs found), then for SECONDS seconds of fuzzing.
#   run.sh FUZZ_BUILD_DIR SECONDS [TARGET...]
# New inputs go to FUZZ_BUILD_DIR/found/<target>, crashes to
# FUZZ_BUILD_DIR/crashes/. Exits non-zero when any target failed.
set -uo pipefail
dir=$1 seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(level tilemap archive pvr settings language gui tileset levellist credentials answers server replay quickrequest)
here=$(cd "$(dirname "$0")" && pwd)

dictionary() {
  case $1 in
    tileset|gui) echo "-dict=$here/dict/$1.dict" ;;
    settings|language) echo "-dict=$here/dict/settings.dict" ;;
    server|quickrequest) echo "-dict=$here/dict/http.dict" ;;
  esac
}

failed=()
mkdir -p "$dir/crashes" "$dir/logs"
for t in "${targets[@]}"; do
  binary="$dir/fuzz_$t"
  if [ ! -x "$binary" ] || [ ! -d "$dir/corpus/$t" ]; then
    echo "fuzz $t: no target or no corpus in $dir (run make fuzz)"
    failed+=("$t")
    continue
  fi
  mkdir -p "$dir/found/$t"
  log="$dir/logs/$t.log"
  # shellcheck disable=SC2046
  "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=1024 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$dir/crashes/$t-" $(dictionary "$t") "$dir/found/$t" "$dir/corpus/$t" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -1)
  if [ $status -ne 0 ]; then
    echo "fuzz $t: FAILED (exit $status)"
    grep -v '^\(INFO\|#[0-9]\)' "$log" | tail -40
    failed+=("$t")
  else
    echo "fuzz $t: ${runs:-no runs} in ${seconds}s"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (logs in $dir/logs)"
  exit 1
fi
