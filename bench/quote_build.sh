#!/usr/bin/env bash
# kvdata build beside `unzip -p ARCHIVE > /dev/null` on the same synthetic
# archives, in one run: wall time of each (best of RUNS), their ratio and
# the peak memory (maximum resident set, /usr/bin/time -v).
#   bash bench/quote_build.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-3}"
kvdata="$build/bin/kvdata"
[ -x "$kvdata" ] || { echo "no $kvdata: build the kvdata target first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time: run scripts/install-deps.sh" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "making the archives..." >&2
python3 "$here/make_quote_archive.py" --instruments 2000 --records 6000 --kind ordinary "$work/ordinary.zip"
python3 "$here/make_quote_archive.py" --instruments 500 --records 6000 --kind extended "$work/extended.zip"

# measure LABEL COMMAND...: best wall seconds and the peak kB of that run.
measure() {
  local best="" peak=""
  for _ in $(seq "$runs"); do
    /usr/bin/time -v -o "$work/time.txt" "$@" > /dev/null
    local wall kb
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,p,":"); s=0; for(i=1;i<=n;i++) s=s*60+p[i]; print s}' "$work/time.txt")
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    if [ -z "$best" ] || awk "BEGIN{exit !($wall < $best)}"; then best=$wall; peak=$kb; fi
  done
  echo "$best $peak"
}

printf '%-10s %10s %10s %10s %10s %8s %12s %12s\n' archive "zip MB" "data MB" "unzip s" "build s" ratio "unzip kB" "build kB"
for kind in ordinary extended; do
  archive="$work/$kind.zip"
  group=$([ "$kind" = extended ] && echo Akcje || echo Fundusze)
  cat "$archive" > /dev/null  # both read it from the page cache
  read -r unzip_s unzip_kb < <(measure sh -c "unzip -p '$archive' > /dev/null")
  read -r build_s build_kb < <(measure "$kvdata" build "$archive" "$group" "$work/data.db")
  "$kvdata" check "$work/data.db"
  printf '%-10s %10.1f %10.1f %10.2f %10.2f %8.2f %12s %12s\n' "$kind" \
    "$(awk "BEGIN{print $(stat -c %s "$archive")/1e6}")" \
    "$(awk "BEGIN{print $(stat -c %s "$work/data.db")/1e6}")" \
    "$unzip_s" "$build_s" "$(awk "BEGIN{print $build_s/$unzip_s}")" "$unzip_kb" "$build_kb"
done
