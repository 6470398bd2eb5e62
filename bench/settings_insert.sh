#!/usr/bin/env bash
# 100,000 Indeks rows of 30 text columns written into a new settings.db:
# through WykonajSQL in one transaction (settings_insert_bench), beside the
# sqlite3 shell importing the same rows from a file in one transaction, in
# the same run. Prints rows per second of both and their ratio.
#
#   bash bench/settings_insert.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bin=$build/bin
for program in settings_insert_bench kvdata; do
  [[ -x $bin/$program ]] || { echo "build $bin/$program first" >&2; exit 1; }
done
command -v sqlite3 > /dev/null || { echo "the sqlite3 shell is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=100000

"$bin/settings_insert_bench" --write-rows "$work/rows.tsv"
"$bin/settings_insert_bench" --benchmark_format=json --benchmark_out="$work/bench.json" \
  --benchmark_out_format=json > /dev/null
ours=$(sed -n 's/.*"items_per_second": *\([0-9.e+]*\).*/\1/p' "$work/bench.json" | head -1)
[[ -n $ours ]] || { echo "no result from settings_insert_bench" >&2; exit 1; }

# The same schema and pragmas as the wizard's connection, then the import.
KESTROVA_ROOT=$work/machine KESTROVA_ASSUME=no "$bin/kvdata" settings "$work/shell.db" > /dev/null
start=$(date +%s%N)
sqlite3 "$work/shell.db" <<SQL
PRAGMA temp_store = MEMORY;
PRAGMA cache_size = 4000000;
.mode tabs
.import $work/rows.tsv Indeks
SQL
end=$(date +%s%N)
imported=$(sqlite3 "$work/shell.db" "SELECT count(*) FROM Indeks;")
[[ $imported == "$rows" ]] || { echo "the shell imported $imported rows" >&2; exit 1; }
shell=$(awk -v n="$rows" -v ns=$((end - start)) 'BEGIN { printf "%.1f", n * 1e9 / ns }')

printf 'WykonajSQL:          %10.0f rows/s\n' "$ours"
printf 'sqlite3 .import:     %10.0f rows/s\n' "$shell"
awk -v s="$shell" -v o="$ours" 'BEGIN { printf "ratio (shell / ours): %9.2f\n", s / o }'
