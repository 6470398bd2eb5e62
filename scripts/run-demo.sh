#!/usr/bin/env bash
# The setup's main job, unattended, against the bundled demo data server:
# a new machine, its settings database, the group list, and for each group
# its complete quote archive turned into the group's data.db. It grows into
# the full installation as the rest of the setup lands.
#
# The machine is KESTROVA_ROOT (default: build/demo-machine, made anew).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target reg kvdata dataserver netfetch kestro aktualizator

bin="$PWD/build/bin"
if [ -z "${KESTROVA_ROOT:-}" ]; then
  export KESTROVA_ROOT="$PWD/build/demo-machine"
  rm -rf "$KESTROVA_ROOT"
fi
export KESTROVA_ASSUME=yes
mkdir -p "$KESTROVA_ROOT"
echo "== The machine: $KESTROVA_ROOT"

# The demo data server, on a free port of this machine only.
server_log="$PWD/build/demo-dataserver.log"
server_out=$(mktemp)
# It publishes the product's programs that are built as component archives.
components=()
for program in AktKVSRV.exe Aktualizator.exe Kestro.exe; do
  if [ -f "$bin/$program" ]; then components+=(--component "$bin/$program"); fi
done
"$bin/dataserver" --port 0 --groups 6 --instruments 8 --days 250 --log "$server_log" \
  "${components[@]}" >"$server_out" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$server_out"' EXIT
for _ in $(seq 50); do
  grep -q 'listening on' "$server_out" && break
  sleep 0.1
done
host=$(grep -o 'listening on http://[0-9.]*:[0-9]*' "$server_out" | sed 's|.*http://||')
[ -n "$host" ] || { echo "run-demo: the data server did not start" >&2; cat "$server_out" >&2; exit 1; }
export KESTROVA_DATA_SERVER="$host"
echo "== The data server: http://$host (log: $server_log)"

echo "== Shell folders of the new machine"
"$bin/reg" query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'

data_dir="$KESTROVA_ROOT/drive_c/ProgramData/Kestrova"
mkdir -p "$data_dir/Settings" "$data_dir/Data" "$data_dir/Temp"
echo "== settings.db"
"$bin/kvdata" settings "$data_dir/Settings/settings.db"

echo "== The group list"
groups_file=$(mktemp)
"$bin/netfetch" --text "$host" /Mody/PRO/LstInwUTF.php >"$groups_file"
tr -d '\r' <"$groups_file" | sed -n '3,$p' | cut -d';' -f1,2,10
mapfile -t group_names < <(tr -d '\r' <"$groups_file" | sed -n '3,$p' | cut -d';' -f2 | sed '/^$/d')
rm -f "$groups_file"

for group in "${group_names[@]}"; do
  echo "== $group"
  mkdir -p "$data_dir/Data/$group"
  archive="$data_dir/Temp/$group.zip"
  "$bin/netfetch" -o "$archive" "$host" /Mody/PRO/get_zip_dane_pro.php "DIR=$group"
  "$bin/kvdata" build "$archive" "$group" "$data_dir/Data/$group/data.db"
  rm -f "$archive"
  "$bin/kvdata" check "$data_dir/Data/$group/data.db"
  "$bin/kvdata" index "$data_dir/Data/$group/data.db" | head -n 3
done

echo "== Done: the quote files are in $data_dir/Data"
