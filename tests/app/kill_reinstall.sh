#!/usr/bin/env bash
# The setup reinstalling a working product (`Instalator /Repair` over an
# installation marked as version 60), killed with SIGKILL at random moments.
# Right after each kill every program file and every group's data.db is in
# its place or in a set-aside folder, whole. Then the setup runs again to its
# end, and the product works:
# its three programs are in place and the viewer renders its window, no
# set-aside folder is left in Backup, settings.db passes PRAGMA
# integrity_check and lists the groups, and every group has a data.db that
# passes `kvdata check`.
#
#   bash tests/app/kill_reinstall.sh [BIN_DIR] [TRIALS]
set -euo pipefail
bin=${1:-build/bin}
trials=${2:-20}
for program in dataserver Instalator kvdata reg Kestro.exe Aktualizator.exe; do
  [[ -x $bin/$program ]] || { echo "build $bin/$program first" >&2; exit 1; }
done
bin=$(cd "$bin" && pwd)

work=$(mktemp -d)
server_pid=
export KESTROVA_ROOT=$work/machine
install="$KESTROVA_ROOT/drive_c/Program Files/Norvik/Kestrova"
data=$KESTROVA_ROOT/drive_c/ProgramData/Kestrova

# The ids of the processes running a program of this machine (the service
# and the updater the setup starts, the viewer of the checks).
machine_pids() {
  local link exe
  for link in /proc/[0-9]*/exe; do
    exe=$(readlink "$link" 2>/dev/null) || continue
    [[ $exe == "$KESTROVA_ROOT"/* ]] || continue
    link=${link#/proc/}
    echo "${link%/exe}"
  done
}
end_machine_programs() {
  local pid
  for pid in $(machine_pids); do kill -9 "$pid" 2>/dev/null || true; done
}
cleanup() {
  end_machine_programs
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/dataserver" --port 0 --groups 3 --instruments 20 --days 400 --log /dev/null \
  --component "$bin/Kestro.exe" --component "$bin/Aktualizator.exe" > "$work/server.out" &
server_pid=$!
for _ in $(seq 100); do
  grep -q listening "$work/server.out" 2>/dev/null && break
  sleep 0.1
done
host=$(sed -n 's|.*http://||p' "$work/server.out")
[[ -n $host ]] || { echo "dataserver did not start" >&2; exit 1; }

export KESTROVA_DATA_SERVER=$host KESTROVA_ASSUME=yes QT_QPA_PLATFORM=offscreen \
  KESTROVA_TEST_FINISH_DELAY_MS=200 BROWSER=true
# The setup's output goes to a file: the service it starts keeps what it inherits.
setup() { "$bin/Instalator" /Repair > "$work/setup.out" 2>&1 < /dev/null; }
mark_version_60() {
  "$bin/reg" add 'HKLM\SOFTWARE\Norvik\Kestrova' /v Wersja /d 60 /f > /dev/null
}
# Waits (up to a minute) until the updater the finish page started has ended.
wait_for_updater() {
  local exe pid busy
  for _ in $(seq 600); do
    busy=
    for pid in $(machine_pids); do
      exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
      [[ $exe == */Aktualizator.exe* ]] && busy=1
    done
    [[ -z $busy ]] && return 0
    sleep 0.1
  done
}

setup || { echo "the first installation failed" >&2; cat "$work/setup.out" >&2; exit 1; }
wait_for_updater
groups=()
for dir in "$data"/Data/*/; do groups+=("$(basename "$dir")"); done
(( ${#groups[@]} == 3 )) || { echo "the first installation left ${#groups[@]} groups" >&2; exit 1; }
mark_version_60
start=$(date +%s%N)
setup || { echo "the reinstallation failed" >&2; exit 1; }
duration_ms=$(( ($(date +%s%N) - start) / 1000000 ))
wait_for_updater

integrity() {
  python3 - "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
ok = db.execute("PRAGMA integrity_check").fetchone()[0]
names = [r[0] for r in db.execute("SELECT Name FROM LstGrp ORDER BY Name")]
print(ok, *names, sep="\n")
PY
}

failures=0
fail() { echo "trial $trial (kill after ${delay_ms} ms): $*" >&2; failures=$((failures + 1)); }
for trial in $(seq "$trials"); do
  mark_version_60
  delay_ms=$(( RANDOM % (duration_ms + 1) ))
  "$bin/Instalator" /Repair > "$work/killed.out" 2>&1 < /dev/null &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  # What the killed run left: every part of the product in its place or in a
  # set-aside folder, whole.
  for program in Kestro.exe Aktualizator.exe AktKVSRV.exe; do
    [[ -f $install/$program ]] && continue
    compgen -G "$data/Backup/SetAside_*/$program" > /dev/null || fail "$program is gone"
  done
  for group in "${groups[@]}"; do
    db=$data/Data/$group/data.db
    if [[ ! -f $db ]]; then
      db=$(compgen -G "$data/Backup/SetAside_*/Data/$group/data.db" | head -1 || true)
      [[ -n $db ]] || { fail "the data.db of $group is gone"; continue; }
    fi
    "$bin/kvdata" check "$db" > /dev/null || fail "kvdata check fails on $db"
  done

  if ! setup; then
    fail "the next run failed"
    continue
  fi
  wait_for_updater
  leftovers=$(find "$data/Backup" -maxdepth 1 -name 'SetAside_*' 2>/dev/null | wc -l)
  (( leftovers == 0 )) || fail "$leftovers set-aside folder(s) left"
  for program in Kestro.exe Aktualizator.exe AktKVSRV.exe; do
    [[ -x $install/$program ]] || fail "$program is missing"
  done
  mapfile -t result < <(integrity "$data/Settings/settings.db" 2>&1 || true)
  [[ ${result[0]:-} == ok ]] || fail "settings.db: ${result[*]:-unreadable}"
  (( ${#result[@]} == 4 )) || fail "settings.db lists $(( ${#result[@]} - 1 )) groups"
  for group in "${result[@]:1}"; do
    db=$data/Data/$group/data.db
    if [[ ! -f $db ]]; then
      fail "$group has no data.db"
    elif ! "$bin/kvdata" check "$db" > /dev/null; then
      fail "kvdata check fails on $group/data.db"
    fi
  done
  if ! timeout 60 "$install/Kestro.exe" --screenshot "$work/kestro.png" > /dev/null 2>&1 \
      || [[ ! -s $work/kestro.png ]]; then
    fail "Kestro.exe does not render its window"
  fi
  rm -f "$work/kestro.png"
done
echo "$trials kills, reinstallation ${duration_ms} ms, $failures failures"
(( failures == 0 ))
