#!/usr/bin/env bash
# What keeping the earlier version aside costs a reinstallation: the setup
# of this build (NEW_BIN) beside a setup that deletes the earlier version
# first (BASE_BIN, built from the commit before), each reinstalling a
# product marked as version 60 with the same data, in paired runs. Prints
# per run the wall time of `Instalator /Repair` and the peak disk use of
# the machine's drive C: during it (sampled every 20 ms), and once what a
# copy of the set-aside files would take (cp -a), the form renames avoid.
#
#   bash bench/reinstall_set_aside.sh NEW_BIN BASE_BIN [RUNS] [GROUPS INSTRUMENTS DAYS]
set -euo pipefail
new_bin=$(cd "${1:?NEW_BIN}" && pwd)
base_bin=$(cd "${2:?BASE_BIN}" && pwd)
runs=${3:-3}
groups=${4:-6}
instruments=${5:-300}
days=${6:-3000}

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/reinstall-bench.XXXXXX")
server_pid=
machine_pids() {
  local link exe
  for link in /proc/[0-9]*/exe; do
    exe=$(readlink "$link" 2>/dev/null) || continue
    [[ $exe == "$work"/m-* ]] || continue
    link=${link#/proc/}
    echo "${link%/exe}"
  done
}
cleanup() {
  local pid
  for pid in $(machine_pids); do kill -9 "$pid" 2>/dev/null || true; done
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$new_bin/dataserver" --port 0 --groups "$groups" --instruments "$instruments" --days "$days" \
  --log /dev/null --component "$new_bin/Kestro.exe" --component "$new_bin/Aktualizator.exe" \
  > "$work/server.out" &
server_pid=$!
for _ in $(seq 300); do
  grep -q listening "$work/server.out" 2>/dev/null && break
  sleep 0.1
done
host=$(sed -n 's|.*http://||p' "$work/server.out")
[[ -n $host ]] || { echo "dataserver did not start" >&2; exit 1; }
export KESTROVA_DATA_SERVER=$host KESTROVA_ASSUME=yes QT_QPA_PLATFORM=offscreen \
  KESTROVA_TEST_FINISH_DELAY_MS=200 BROWSER=true

wait_for_updater() {
  local pid exe busy
  for _ in $(seq 1200); do
    busy=
    for pid in $(machine_pids); do
      exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
      [[ $exe == */Aktualizator.exe* ]] && busy=1
    done
    [[ -z $busy ]] && return 0
    sleep 0.1
  done
}

# One machine per setup, installed once by the setup of this build.
for kind in new base; do
  export KESTROVA_ROOT=$work/m-$kind
  "$new_bin/Instalator" /Repair > /dev/null 2>&1 < /dev/null
  wait_for_updater
done

# Runs BIN's setup over the machine ROOT marked as version 60; prints
# "<milliseconds> <peak bytes of drive_c>".
reinstall() {
  local bin=$1 root=$2
  export KESTROVA_ROOT=$root
  "$new_bin/reg" add 'HKLM\SOFTWARE\Norvik\Kestrova' /v Wersja /d 60 /f > /dev/null
  local start peak=0 size
  start=$(date +%s%N)
  "$bin/Instalator" /Repair > /dev/null 2>&1 < /dev/null &
  local pid=$!
  while [[ ${BENCH_SAMPLE_DISK:-1} == 1 ]] && kill -0 "$pid" 2>/dev/null; do
    size=$(du -sb "$root/drive_c" 2>/dev/null | cut -f1) || size=0
    (( size > peak )) && peak=$size
    sleep 0.02
  done
  wait "$pid"
  local ms=$(( ($(date +%s%N) - start) / 1000000 ))
  wait_for_updater
  echo "$ms $peak"
}

data=$work/m-new/drive_c/ProgramData/Kestrova
install="$work/m-new/drive_c/Program Files/Norvik/Kestrova"
before=$(du -sb "$work/m-new/drive_c" | cut -f1)
set_aside=$(du -cb "$install"/{Kestro,Aktualizator,AktKVSRV}.exe "$data"/Settings/settings.db \
  "$data"/Data/*/data.db | tail -1 | cut -f1)
echo "machine: $groups groups x $instruments instruments x $days days;" \
  "drive C: $before bytes, set aside $set_aside bytes"

# What copying the set-aside files would take instead of renaming them.
start=$(date +%s%N)
mkdir "$work/copy"
cp -a "$install"/{Kestro,Aktualizator,AktKVSRV}.exe "$data"/Settings/settings.db "$work/copy/"
for db in "$data"/Data/*/data.db; do
  mkdir -p "$work/copy/Data/$(basename "$(dirname "$db")")"
  cp -a "$db" "$work/copy/Data/$(basename "$(dirname "$db")")/"
done
sync -f "$work/copy"
echo "cp -a of the set-aside files: $(( ($(date +%s%N) - start) / 1000000 )) ms"
rm -rf "$work/copy"

printf '%-4s %12s %12s %16s %16s\n' run new_ms base_ms new_peak_bytes base_peak_bytes
for run in $(seq "$runs"); do
  read -r new_ms new_peak < <(reinstall "$new_bin" "$work/m-new")
  read -r base_ms base_peak < <(reinstall "$base_bin" "$work/m-base")
  printf '%-4s %12s %12s %16s %16s\n' "$run" "$new_ms" "$base_ms" "$new_peak" "$base_peak"
done
leftovers=$(find "$data/Backup" -maxdepth 1 -name 'SetAside_*' | wc -l)
echo "set-aside folders left: $leftovers"
