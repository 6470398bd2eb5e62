#!/usr/bin/env bash
# `kvdata update` of every group of a demo data set beside, paired in each
# run, `curl` fetching the same replies (each group's index, date list and
# complete quote archive) plus `unzip -p` of each index and archive. The
# server's cache is warmed first (one untimed fetch of every archive), so its
# first compression of an archive counts on neither side. Prints the ratio of
# wall times with its min/median/max over the runs, the peak memory (maximum
# resident set) of both sides, and a line per goal saying met or not met
# (the median decides):
#   - kvdata update at most 1.1x curl + unzip -p, wall;
#   - peak resident set of kvdata update at most the largest archive plus
#     its data.db plus 64 MB.
# Each run alternates which side goes first, so both meet the same load.
#
#   bash bench/download_update.sh [BUILD_DIR] [GROUPS] [INSTRUMENTS] [DAYS] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
groups=${2:-6}
instruments=${3:-2000}
days=${4:-6000}
runs=${5:-5}
bin=$build/bin
for program in dataserver kvdata; do
  [[ -x $bin/$program ]] || { echo "build $bin/$program first" >&2; exit 1; }
done
for tool in curl unzip /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "no $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

# On disk (not in memory): the flush and the rename of data.db, and curl's
# archive file, are part of what is measured.
work="$(mktemp -d -p "${BENCH_DIR:-$build}" download-bench.XXXXXX)"
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/dataserver" --port 0 --groups "$groups" --instruments "$instruments" --days "$days" \
  --log /dev/null > "$work/server.out" &
server_pid=$!
for _ in $(seq 1200); do
  grep -q listening "$work/server.out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
host=$(sed -n 's|.*http://||p' "$work/server.out")
[[ -n $host ]] || { echo "dataserver did not start" >&2; exit 1; }
export KESTROVA_DATA_SERVER=$host
url=http://$host/Mody/PRO

# The group names, from a synchronisation on a scratch machine.
KESTROVA_ROOT=$work/names "$bin/kvdata" sync | cut -f1 > "$work/groups"

# Warming: every archive compressed once by the server, untimed; the sizes
# give the largest archive.
echo "warming the server's archives..." >&2
largest_zip=0; largest_group=
while IFS= read -r g; do
  curl -sf -o "$work/full.zip" -F a=1 -F FILE=full -F "DIR=$g" -F c=c "$url/get_zip_dane_pro.php"
  size=$(stat -c %s "$work/full.zip")
  echo "  $g: $size B" >&2
  if (( size > largest_zip )); then largest_zip=$size; largest_group=$g; fi
done < "$work/groups"
rm -f "$work/full.zip"

# The baseline: what the update fetches, with curl, each index and archive unpacked.
cat > "$work/baseline.sh" <<SH
set -e
while IFS= read -r g; do
  curl -sf -o "$work/idx.zip" -F "GRP=\$g" -F c=c "$url/LstIdxZIP.php"
  unzip -p "$work/idx.zip" > /dev/null
  curl -sf -o /dev/null -F "KAT=\$g" -F FL=0 -F c=c "$url/get_dat.php"
  curl -sf -o "$work/full.zip" -F a=1 -F FILE=full -F "DIR=\$g" -F c=c "$url/get_zip_dane_pro.php"
  unzip -p "$work/full.zip" > /dev/null
done < "$work/groups"
rm -f "$work/idx.zip" "$work/full.zip"
SH

# timed OUT COMMAND...: appends "wall peak_kB" of one run to OUT.
timed() {
  local out=$1
  shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/time.txt" "$@"
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) $(tail -1 "$work/time.txt")" >> "$out"
}

update() {
  rm -rf "$work/machine"
  KESTROVA_ROOT=$work/machine "$bin/kvdata" sync > /dev/null
  sync
  timed "$work/update.t" env KESTROVA_ROOT="$work/machine" "$bin/kvdata" update > "$work/update.out" 2>&1 ||
    { cat "$work/update.out" >&2; exit 1; }
  grep -q "Pobrałem Wszystkie" "$work/update.out" || { cat "$work/update.out" >&2; exit 1; }
}
baseline() {
  sync
  timed "$work/base.t" bash "$work/baseline.sh"
}

for run in $(seq "$runs"); do
  if (( run % 2 )); then update; baseline; else baseline; update; fi
  echo "run $run: kvdata update $(tail -1 "$work/update.t" | cut -d' ' -f1) ms," \
       "curl + unzip -p $(tail -1 "$work/base.t" | cut -d' ' -f1) ms" >&2
done

data=$work/machine/drive_c/ProgramData/Kestrova/Data
for db in "$data"/*/data.db; do "$bin/kvdata" check "$db" > /dev/null; done
largest_db=$(stat -c %s "$data/$largest_group/data.db")
goal_kb=$(( (largest_zip + largest_db) / 1024 + 65536 ))

# stats A B: min median max of column 1 of A / column 1 of B, row by row.
stats() {
  paste -d' ' "$1" "$2" | awk '{ print ($3 > 0 ? $1 / $3 : 0) }' | sort -g | median
}
# median < numbers: "min median max".
median() {
  awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                            printf "%.2f %.2f %.2f\n", v[1], m, v[NR] }'
}
column_stats() { cut -d' ' -f"$2" "$1" | sort -g | median; }
goal() {  # goal TEXT MEDIAN LIMIT
  if awk "BEGIN { exit !($2 <= $3) }"; then echo "  met:     $1 (median $2 <= $3)"; else echo "  NOT MET: $1 (median $2 > $3)"; fi
}

read -r rmin rmed rmax < <(stats "$work/update.t" "$work/base.t")
read -r umin umed umax < <(column_stats "$work/update.t" 1 | awk '{ printf "%.2f %.2f %.2f\n", $1 / 1000, $2 / 1000, $3 / 1000 }')
read -r bmin bmed bmax < <(column_stats "$work/base.t" 1 | awk '{ printf "%.2f %.2f %.2f\n", $1 / 1000, $2 / 1000, $3 / 1000 }')
read -r pmin pmed pmax < <(cut -d' ' -f2 "$work/update.t" | sort -n | awk '{ v[NR] = $1 } END { print v[1], v[int((NR + 1) / 2)], v[NR] }')
base_peak=$(cut -d' ' -f2 "$work/base.t" | sort -n | tail -1)
echo "groups $groups, instruments $instruments, days $days; $runs paired runs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "largest archive $largest_group: $((largest_zip / 1024)) kB, its data.db $((largest_db / 1024)) kB"
printf '  %-40s %8s %8s %8s\n' "" min median max
printf '  %-40s %8s %8s %8s\n' "kvdata update, wall s" "$umin" "$umed" "$umax"
printf '  %-40s %8s %8s %8s\n' "curl + unzip -p, wall s" "$bmin" "$bmed" "$bmax"
printf '  %-40s %8s %8s %8s\n' "ratio update / (curl + unzip -p), wall" "$rmin" "$rmed" "$rmax"
printf '  %-40s %8s %8s %8s\n' "kvdata update peak kB" "$pmin" "$pmed" "$pmax"
echo "  peak kB: curl + unzip -p $base_peak, dataserver $(awk '/^VmHWM/ { print $2 }' "/proc/$server_pid/status")"
goal "kvdata update at most 1.1x curl + unzip -p, wall" "$rmed" 1.1
goal "peak memory at most largest archive + its data.db + 64 MB ($goal_kb kB)" "$pmed" "$goal_kb"
