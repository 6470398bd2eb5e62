#!/usr/bin/env bash
# `kvdata update` of every group of a demo data set beside, in the same run,
# `curl` fetching the same quote archives (and the groups' indexes and date
# lists) plus `unzip -p` of each archive. Prints the best wall time of each
# of ROUNDS rounds, their ratio (goal: at most 1.3) and the peak memory
# (maximum resident set) of `kvdata update` beside the goal: the largest
# archive plus its data.db plus 64 MB.
#
#   bash bench/download_update.sh [BUILD_DIR] [GROUPS] [INSTRUMENTS] [DAYS] [ROUNDS]
set -euo pipefail
build=${1:-build}
groups=${2:-6}
instruments=${3:-2000}
days=${4:-6000}
rounds=${5:-2}
bin=$build/bin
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

"$bin/dataserver" --port 0 --groups "$groups" --instruments "$instruments" --days "$days" \
  --log /dev/null > "$work/server.out" &
server_pid=$!
for _ in $(seq 300); do
  grep -q listening "$work/server.out" 2>/dev/null && break
  sleep 0.2
done
host=$(sed -n 's|.*http://||p' "$work/server.out")
[[ -n $host ]] || { echo "dataserver did not start" >&2; exit 1; }
export KESTROVA_DATA_SERVER=$host

# The group names, from a synchronisation on a scratch machine.
KESTROVA_ROOT=$work/names "$bin/kvdata" sync | cut -f1 > "$work/groups"

# The baseline: what the update fetches, with curl, and every archive unpacked.
cat > "$work/baseline.sh" <<SH
set -e
url=http://$host/Mody/PRO
while IFS= read -r g; do
  curl -s -o "$work/idx.zip" -F "GRP=\$g" -F c=c "\$url/LstIdxZIP.php"
  unzip -p "$work/idx.zip" > /dev/null
  curl -s -o /dev/null -F "KAT=\$g" -F FL=0 -F c=c "\$url/get_dat.php"
  curl -s -o "$work/full.zip" -F a=1 -F FILE=full -F "DIR=\$g" -F c=c "\$url/get_zip_dane_pro.php"
  unzip -p "$work/full.zip" > /dev/null
  size=\$(stat -c %s "$work/full.zip")
  if (( size > \$(cat "$work/largest") )); then echo "\$size" > "$work/largest"; fi
done < "$work/groups"
SH
echo 0 > "$work/largest"

seconds_since() { echo "scale=3; ($(date +%s%N) - $1) / 1000000000" | bc; }
best_ours=; best_base=; peak_ours=0; peak_base=0
for round in $(seq "$rounds"); do
  rm -rf "$work/machine"
  KESTROVA_ROOT=$work/machine "$bin/kvdata" sync > /dev/null
  start=$(date +%s%N)
  KESTROVA_ROOT=$work/machine /usr/bin/time -f %M -o "$work/time.ours" \
    "$bin/kvdata" update > "$work/update.out" 2>&1
  t=$(seconds_since "$start"); m=$(tail -1 "$work/time.ours")
  grep -q "Pobrałem Wszystkie" "$work/update.out" || { cat "$work/update.out" >&2; exit 1; }
  if [[ -z $best_ours ]] || (( $(echo "$t < $best_ours" | bc) )); then best_ours=$t; fi
  (( m > peak_ours )) && peak_ours=$m

  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/time.base" bash "$work/baseline.sh"
  t=$(seconds_since "$start"); m=$(tail -1 "$work/time.base")
  if [[ -z $best_base ]] || (( $(echo "$t < $best_base" | bc) )); then best_base=$t; fi
  (( m > peak_base )) && peak_base=$m
  echo "round $round: kvdata update ${best_ours}s, curl + unzip ${best_base}s (best so far)"
done

largest_zip=$(cat "$work/largest")
largest_db=$(ls -l "$work"/machine/drive_c/ProgramData/Kestrova/Data/*/data.db | awk '{print $5}' | sort -n | tail -1)
goal_kb=$(( (largest_zip + largest_db) / 1024 + 65536 ))
echo "groups $groups, instruments $instruments, days $days"
echo "kvdata update:  ${best_ours} s, peak ${peak_ours} kB"
echo "curl + unzip:   ${best_base} s, peak ${peak_base} kB"
echo "ratio: $(echo "scale=2; $best_ours / $best_base" | bc) (goal: at most 1.3)"
echo "memory goal: ${goal_kb} kB (largest archive $((largest_zip / 1024)) kB + its data.db $((largest_db / 1024)) kB + 64 MB)"
