#!/usr/bin/env bash
# kvdata build beside `unzip -p ARCHIVE > /dev/null` and the floor program
# (bench/quote_floor.cc: libdeflate alone) on the same synthetic archives,
# paired in one run: each run times unzip, the floor inflating every entry
# on two threads, the floor also writing the file of the layout, a build
# where no data.db exists, and a build that replaces the data.db just
# built; odd runs go in that order, even runs the other way round.
# Prints each ratio with its min/median/max over the runs, the peak memory
# (maximum resident set), and a line per goal saying met or not met (the
# median decides).
#   bash bench/quote_build.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-5}"
kvdata="$build/bin/kvdata"
floor="$build/bin/quote_floor"
[ -x "$kvdata" ] || { echo "no $kvdata: build the kvdata target first" >&2; exit 1; }
[ -x "$floor" ] || { echo "no $floor: build the quote_floor target first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time: run scripts/install-deps.sh" >&2; exit 1; }

# On disk (not in memory): the flush and the rename over the old file are
# part of what is measured.
work="$(mktemp -d -p "${BENCH_DIR:-$build}" quote-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
export KESTROVA_ROOT="$work/machine"

echo "making the archives..." >&2
python3 "$here/make_quote_archive.py" --instruments 2000 --records 6000 --kind ordinary "$work/ordinary.zip"
python3 "$here/make_quote_archive.py" --instruments 500 --records 6000 --kind extended "$work/extended.zip"
python3 "$here/make_quote_archive.py" --instruments 2000 --records 1000 --kind ordinary "$work/short.zip"

# timed OUT COMMAND...: appends "wall cpu peak_kB" of one run to OUT (wall
# time to the microsecond, CPU time as /usr/bin/time gives it).
timed() {
  local out=$1
  shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S %M' -o "$work/time.txt" "$@" > /dev/null
  end=$(date +%s%N)
  awk -v w="$(((end - start) / 1000))" '{ printf "%.6f %.2f %s\n", w / 1e6, $1 + $2, $3 }' \
    "$work/time.txt" >> "$out"
}

# stats FILE COLUMN_A FILE_B COLUMN_B: min median max of A/B, row by row.
stats() {
  paste -d' ' "$1" "$3" |
    awk -v a="$2" -v b="$(($4 + 3))" '{ print ($b > 0 ? $a / $b : 0) }' | sort -g |
    awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                              printf "%.2f %.2f %.2f\n", v[1], m, v[NR] }'
}

goal() {  # goal TEXT MEDIAN LIMIT
  if awk "BEGIN { exit !($2 <= $3) }"; then echo "  met:     $1 (median $2 <= $3)"; else echo "  NOT MET: $1 (median $2 > $3)"; fi
}

for kind in ordinary extended short; do
  archive="$work/$kind.zip"
  group=$([ "$kind" = extended ] && echo Akcje || echo Fundusze)
  rm -f "$work"/*.t "$work/floor.db"
  cat "$archive" > /dev/null  # every run reads it from the page cache
  record=$([ "$kind" = extended ] && echo 20 || echo 4)
  references() {
    timed "$work/unzip.t" sh -c "unzip -p '$archive' > /dev/null"
    timed "$work/floor.t" "$floor" "$archive" 2
    rm -f "$work/floor.db"
    sync
    timed "$work/floorw.t" "$floor" "$archive" 2 "$record" "$work/floor.db"
  }
  builds() {
    rm -f "$work/data.db"
    sync
    timed "$work/new.t" "$kvdata" build "$archive" "$group" "$work/data.db"
    sync
    timed "$work/replace.t" "$kvdata" build "$archive" "$group" "$work/data.db"
  }
  for run in $(seq "$runs"); do
    if [ $((run % 2)) = 1 ]; then references; builds; else builds; references; fi
  done
  "$kvdata" check "$work/data.db"
  read -r wmin wmed wmax < <(stats "$work/new.t" 1 "$work/unzip.t" 1)
  read -r cmin cmed cmax < <(stats "$work/new.t" 2 "$work/unzip.t" 2)
  read -r rmin rmed rmax < <(stats "$work/replace.t" 1 "$work/new.t" 1)
  read -r fmin fmed fmax < <(stats "$work/new.t" 1 "$work/floor.t" 1)
  read -r lmin lmed lmax < <(stats "$work/floorw.t" 1 "$work/unzip.t" 1)
  read -r bmin bmed bmax < <(stats "$work/new.t" 1 "$work/floorw.t" 1)
  echo "$kind: $(stat -c %s "$archive" | awk '{ printf "%.1f", $1 / 1e6 }') MB archive," \
       "$(stat -c %s "$work/data.db" | awk '{ printf "%.1f", $1 / 1e6 }') MB data.db, $runs paired runs"
  printf '  %-40s %6s %6s %6s\n' ratio min median max
  printf '  %-40s %6s %6s %6s\n' "build / unzip -p, wall" "$wmin" "$wmed" "$wmax"
  printf '  %-40s %6s %6s %6s\n' "build / unzip -p, CPU (user + system)" "$cmin" "$cmed" "$cmax"
  printf '  %-40s %6s %6s %6s\n' "replacing / building new, wall" "$rmin" "$rmed" "$rmax"
  printf '  %-40s %6s %6s %6s\n' "build / floor inflating (2 threads), wall" "$fmin" "$fmed" "$fmax"
  printf '  %-40s %6s %6s %6s\n' "floor writing the file / unzip -p, wall" "$lmin" "$lmed" "$lmax"
  printf '  %-40s %6s %6s %6s\n' "build / floor writing the file, wall" "$bmin" "$bmed" "$bmax"
  med() { sort -g -k1 "$1" | awk '{ v[NR] = $1 } END { printf "%.0f", 1000 * v[int((NR + 1) / 2)] }'; }
  echo "  median wall ms: unzip $(med "$work/unzip.t"), floor $(med "$work/floor.t")," \
       "floor writing $(med "$work/floorw.t"), build $(med "$work/new.t"), replacing $(med "$work/replace.t")"
  echo "  peak kB: unzip $(sort -n -k3 "$work/unzip.t" | tail -1 | cut -d' ' -f3)," \
       "build $(cut -d' ' -f3 "$work/new.t" "$work/replace.t" | sort -n | tail -1)"
  goal "build at most 0.8x unzip -p, wall" "$wmed" 0.8
  if [ "$kind" != short ]; then
    # 1000 days of 14610: the file is as long as for a full history and is
    # written whole, which costs the kernel more CPU than unzipping the
    # short archive (see BENCHMARKS.md); for it the wall time decides.
    goal "build at most 0.8x unzip -p, CPU" "$cmed" 0.8
  fi
  goal "replacing at most 1.05x building new" "$rmed" 1.05
  goal "build at most 1.5x the floor inflating on two threads" "$fmed" 1.5
done
