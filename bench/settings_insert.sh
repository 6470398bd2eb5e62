#!/usr/bin/env bash
# 100,000 Indeks rows of 30 text columns written into a new settings.db:
# through WykonajSQL in one transaction (settings_insert_bench), beside the
# shell importing the same rows from a file in one transaction into the
# same schema with the same pragmas: the sqlite3 shell for a plain file, the
# sqlcipher shell with the key set for an encrypted one. RUNS paired runs
# (at least 5); prints rows per second, the ratio shell / ours with its
# min/median/max, and a line per goal (ratio at most 1.0, by the median).
#
#   bash bench/settings_insert.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
bin=$build/bin
for program in settings_insert_bench kvdata; do
  [[ -x $bin/$program ]] || { echo "build $bin/$program first" >&2; exit 1; }
done
command -v sqlite3 > /dev/null || { echo "the sqlite3 shell is missing" >&2; exit 1; }
command -v sqlcipher > /dev/null || { echo "the sqlcipher shell is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=100000
key=0123456789ABCDEF0123456789ABCDEF  # the key settings_insert_bench uses

"$bin/settings_insert_bench" --write-rows "$work/rows.tsv"
# The schema as the wizard's connection makes it, plain and keyed.
KESTROVA_ROOT=$work/machine KESTROVA_ASSUME=no "$bin/kvdata" settings "$work/schema.db" > /dev/null
sqlcipher "$work/schema.db" "ATTACH DATABASE '$work/schema-keyed.db' AS k KEY '$key';
  SELECT sqlcipher_export('k'); DETACH DATABASE k;" > /dev/null

ours() {  # ours KEYED: rows per second of one run
  "$bin/settings_insert_bench" --benchmark_filter="BM_WykonajSQLIndeks/keyed:$1/" \
    --benchmark_format=json --benchmark_out="$work/bench.json" --benchmark_out_format=json > /dev/null
  sed -n 's/.*"items_per_second": *\([0-9.e+]*\).*/\1/p' "$work/bench.json" | head -1
}

shell() {  # shell KEYED: rows per second of one import
  local db=$work/shell.db shell=sqlite3 keying=""
  if [[ $1 == 1 ]]; then
    cp "$work/schema-keyed.db" "$db"
    shell=sqlcipher
    keying="PRAGMA key = '$key';"
  else
    cp "$work/schema.db" "$db"
  fi
  local start end
  start=$(date +%s%N)
  "$shell" "$db" > /dev/null <<SQL
$keying
PRAGMA temp_store = MEMORY;
PRAGMA cache_size = 4000000;
.mode tabs
.import $work/rows.tsv Indeks
SQL
  end=$(date +%s%N)
  local imported
  imported=$("$shell" "$db" "$keying SELECT count(*) FROM Indeks;" | tail -1)
  [[ $imported == "$rows" ]] || { echo "the shell imported $imported rows" >&2; exit 1; }
  awk -v n="$rows" -v ns=$((end - start)) 'BEGIN { printf "%.1f\n", n * 1e9 / ns }'
}

for keyed in 0 1; do
  : > "$work/pairs"
  for _ in $(seq "$runs"); do
    o=$(ours "$keyed")
    s=$(shell "$keyed")
    echo "$o $s" >> "$work/pairs"
  done
  label=$([[ $keyed == 1 ]] && echo "keyed (sqlcipher shell)" || echo "plain (sqlite3 shell)")
  echo "$label, $runs paired runs:"
  awk '{ o += $1; s += $2 } END { printf "  rows/s, mean of the runs: ours %.0f, shell %.0f\n", o / NR, s / NR }' "$work/pairs"
  awk '{ print $2 / $1 }' "$work/pairs" | sort -g |
    awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
           printf "  ratio shell / ours: min %.2f median %.2f max %.2f\n", v[1], m, v[NR];
           if (m <= 1.0) print "  met:     inserts at least the shell'"'"'s rows per second";
           else print "  NOT MET: inserts at least the shell'"'"'s rows per second" }'
done
