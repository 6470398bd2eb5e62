#!/usr/bin/env bash
# `kvdata update` killed with SIGKILL at random moments. After each kill
# every group's data.db is the old file or a whole new one (the server's data
# do not change between runs, so both are the same bytes, and `kvdata check`
# passes), settings.db opens and passes PRAGMA integrity_check, and at the
# end one more `kvdata update` succeeds.
#
#   bash tests/tools/kill_update.sh [BIN_DIR] [TRIALS]
set -euo pipefail
bin=${1:-build/bin}
trials=${2:-20}
for program in dataserver kvdata; do
  [[ -x $bin/$program ]] || { echo "build $bin/$program first" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/dataserver" --port 0 --groups 3 --instruments 30 --days 600 --log /dev/null \
  > "$work/server.out" &
server_pid=$!
for _ in $(seq 100); do
  grep -q listening "$work/server.out" 2>/dev/null && break
  sleep 0.1
done
host=$(sed -n 's|.*http://||p' "$work/server.out")
[[ -n $host ]] || { echo "dataserver did not start" >&2; exit 1; }

export KESTROVA_ROOT=$work/machine KESTROVA_DATA_SERVER=$host
data=$KESTROVA_ROOT/drive_c/ProgramData/Kestrova
"$bin/kvdata" sync > /dev/null
start=$(date +%s%N)
"$bin/kvdata" update > /dev/null 2>&1
duration_ms=$(( ($(date +%s%N) - start) / 1000000 ))
(( duration_ms > 0 )) || duration_ms=1
mkdir "$work/reference"
for db in "$data"/Data/*/data.db; do
  group=$(basename "$(dirname "$db")")
  cp "$db" "$work/reference/$group.db"
done
groups=$(ls "$work/reference" | wc -l)
(( groups == 3 )) || { echo "the first update left $groups quote files" >&2; exit 1; }

integrity() {
  python3 - "$1" <<'PY'
import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("PRAGMA integrity_check").fetchone()[0])
PY
}

failures=0
for trial in $(seq "$trials"); do
  delay_ms=$(( RANDOM % (duration_ms + duration_ms / 2 + 1) ))
  "$bin/kvdata" update > /dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for ref in "$work"/reference/*.db; do
    group=$(basename "$ref" .db)
    db=$data/Data/$group/data.db
    if ! cmp -s "$ref" "$db"; then
      echo "trial $trial (kill after ${delay_ms} ms): $group/data.db is neither the old nor a whole new file" >&2
      failures=$((failures + 1))
    elif ! "$bin/kvdata" check "$db" > /dev/null; then
      echo "trial $trial: kvdata check fails on $group/data.db" >&2
      failures=$((failures + 1))
    fi
  done
  result=$(integrity "$data/Settings/settings.db" 2>&1 || true)
  if [[ $result != ok ]]; then
    echo "trial $trial (kill after ${delay_ms} ms): settings.db: $result" >&2
    failures=$((failures + 1))
  fi
done

if ! "$bin/kvdata" update > "$work/last.out" 2>&1; then
  echo "the update after the kills failed:" >&2
  cat "$work/last.out" >&2
  failures=$((failures + 1))
fi
echo "$trials kills, first update ${duration_ms} ms, $failures failures"
(( failures == 0 ))
