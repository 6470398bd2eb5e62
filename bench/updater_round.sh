#!/usr/bin/env bash
# One update round of Aktualizator.exe (" SLEEP_OFF"), measured side by side
# in one run on a machine the setup's download (`kvdata update`) prepared:
#   - full round: every group's last complete download dated yesterday, so
#     every archive is fetched and rebuilt (what every round did before);
#   - unchanged round: right after it, against the same server;
#   - one instrument gained a day: the server restarted with --new-day for
#     instrument 2 of the first group.
# Bytes are what the server sent for the requests of each round (its request
# log, each reply's size taken once with curl: the demo data are
# deterministic). After the third round every data.db is compared with what
# a full download from the same server builds on a new machine (cmp).
# Prints min/median/max over the runs and a line per goal (the median decides):
#   - unchanged round: at most 1 % of a full round's bytes, at most 5 % of its time;
#   - one changed instrument: only its group's archive fetched, every data.db
#     byte-identical to a full round's.
#
# RATE_KB > 0 has the server send every reply at most that many kB a second,
# as a real link would; 0 (the default) is loopback at full speed.
#
# BASELINE=path/to/Aktualizator.exe (another build, e.g. the commit before)
# also times that program's unchanged round in every run, right before or
# after this build's (alternating), against the same full round, and prints
# its share and the ratio this build / baseline run by run.
#
#   bash bench/updater_round.sh [BUILD_DIR] [GROUPS] [INSTRUMENTS] [DAYS] [RUNS] [RATE_KB]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
groups=${2:-6}
instruments=${3:-1000}
days=${4:-4000}
runs=${5:-3}
rate=${6:-0}
bin=$build/bin
for program in dataserver kvdata Aktualizator.exe; do
  [[ -x $bin/$program ]] || { echo "build $bin/$program first" >&2; exit 1; }
done
for tool in curl sqlite3 cmp; do
  command -v "$tool" > /dev/null || { echo "no $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

work="$(mktemp -d -p "${BENCH_DIR:-$build}" updater-bench.XXXXXX)"
server_pid=
stop_server() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=
}
cleanup() { stop_server; rm -rf "$work"; }
trap cleanup EXIT

# start_server LOG OPTIONS...: the demo server on a free port; sets host.
start_server() {
  local log=$1
  shift
  : > "$log"
  "$bin/dataserver" --port 0 --groups "$groups" --instruments "$instruments" --days "$days" \
    --log "$log" --rate "$rate" "$@" > "$work/server.out" &
  server_pid=$!
  host=
  for _ in $(seq 1200); do
    grep -q listening "$work/server.out" 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  host=$(sed -n 's|.*http://||p' "$work/server.out")
  [[ -n $host ]] || { echo "dataserver did not start" >&2; exit 1; }
  export KESTROVA_DATA_SERVER=$host
}

# sizes: "path<TAB>group<TAB>bytes" of the three replies of every group.
sizes() {
  local url=http://$host/Mody/PRO
  while IFS= read -r g; do
    printf '/Mody/PRO/LstIdxZIP.php\t%s\t%s\n' "$g" \
      "$(curl -sf -o /dev/null -w '%{size_download}' -F "GRP=$g" -F c=c "$url/LstIdxZIP.php")"
    printf '/Mody/PRO/get_dat.php\t%s\t%s\n' "$g" \
      "$(curl -sf -o /dev/null -w '%{size_download}' -F "KAT=$g" -F FL=0 -F c=c "$url/get_dat.php")"
    printf '/Mody/PRO/get_zip_dane_pro.php\t%s\t%s\n' "$g" \
      "$(curl -sf -o /dev/null -w '%{size_download}' -F a=1 -F FILE=full -F "DIR=$g" -F c=c "$url/get_zip_dane_pro.php")"
  done < "$work/groups"
}

# sent LOG FROM_LINE SIZES: the bytes of the replies to the requests logged
# from line FROM_LINE on; "bytes archives" (archive requests by group, joined by ",").
sent() {
  awk -F'\t' -v from="$2" '
    FNR == NR { size[$1 "\t" $2] = $3; next }
    FNR < from { next }
    {
      path = ""; group = ""
      for (i = 1; i <= NF; ++i) {
        if ($i ~ /^path=/) path = substr($i, 6)
        if ($i ~ /^field\.(GRP|KAT|DIR)=/) group = substr($i, index($i, "=") + 1)
      }
      if (path == "") next
      bytes += size[path "\t" group]
      if (path ~ /get_zip_dane_pro/) archives = archives (archives == "" ? "" : ",") group
    }
    END { printf "%d %s\n", bytes, (archives == "" ? "-" : archives) }' "$3" "$1"
}

machine=$work/machine
export KESTROVA_ROOT=$machine
settings=$machine/drive_c/ProgramData/Kestrova/Settings/settings.db
data=$machine/drive_c/ProgramData/Kestrova/Data

baseline=${BASELINE:-}
[[ -z $baseline || -x $baseline ]] || { echo "no program $baseline" >&2; exit 1; }

# round NAME LOG [PROGRAM]: one " SLEEP_OFF" round; appends "ms bytes archives" to NAME.t.
round() {
  local name=$1 log=$2 program=${3:-$bin/Aktualizator.exe} from start end
  from=$(( $(wc -l < "$log") + 1 ))
  sleep 1.1  # every round a download log of its own (its name counts seconds)
  sync
  start=$(date +%s%N)
  "$program" " SLEEP_OFF" > "$work/round.out" 2>&1 ||
    { cat "$work/round.out" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) $(sent "$log" "$from" "$work/sizes.txt")" >> "$work/$name.t"
}

echo "preparing: the setup's download of $groups groups × $instruments instruments × $days days..." >&2
start_server "$work/a.log"
"$bin/kvdata" sync | cut -f1 > "$work/groups"
"$bin/kvdata" update > /dev/null
sizes > "$work/sizes.txt"
first_group=$(head -1 "$work/groups")

for run in $(seq "$runs"); do
  sqlite3 "$settings" "Update Pobrane Set Data=date('now','localtime','-1 day') Where Plik like '%full'"
  round full "$work/a.log"
  if [[ -z $baseline ]]; then
    round unchanged "$work/a.log"
  elif (( run % 2 )); then
    round unchanged "$work/a.log"
    round baseline "$work/a.log" "$baseline"
  else
    round baseline "$work/a.log" "$baseline"
    round unchanged "$work/a.log"
  fi
  echo "run $run: full $(tail -1 "$work/full.t" | cut -d' ' -f1,2) ms/B," \
       "unchanged $(tail -1 "$work/unchanged.t" | cut -d' ' -f1,2) ms/B" \
       "${baseline:+baseline $(tail -1 "$work/baseline.t" | cut -d' ' -f1,2) ms/B}" >&2
done

# One instrument of the first group gains a day.
stop_server
start_server "$work/b.log" --new-day "$first_group:2"
round changed "$work/b.log"
fetched=$(tail -1 "$work/changed.t" | cut -d' ' -f3)
KESTROVA_ROOT=$work/fresh "$bin/kvdata" sync > /dev/null
KESTROVA_ROOT=$work/fresh "$bin/kvdata" update > /dev/null
identical=yes
while IFS= read -r g; do
  cmp -s "$data/$g/data.db" "$work/fresh/drive_c/ProgramData/Kestrova/Data/$g/data.db" ||
    { identical=no; echo "  $g: data.db differs from a full round's" >&2; }
done < "$work/groups"

median() {
  sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                      printf "%s %s %s\n", v[1], m, v[NR] }'
}
ratio() {  # ratio COLUMN [NAME]: NAME (unchanged) / full, run by run, in per cent
  paste -d' ' "$work/${2:-unchanged}.t" "$work/full.t" |
    awk -v c="$1" '{ n = split($0, f, " "); half = n / 2; printf "%.3f\n", 100 * f[c] / f[c + half] }'
}
goal() {  # goal TEXT MEDIAN LIMIT
  if awk "BEGIN { exit !($2 <= $3) }"; then echo "  met:     $1 (median $2 <= $3)"; else echo "  NOT MET: $1 (median $2 > $3)"; fi
}
largest=$(sort -t$'\t' -k3,3n "$work/sizes.txt" | grep get_zip_dane | tail -1 | cut -f2,3)
echo "groups $groups, instruments $instruments, days $days; $runs runs; link ${rate} kB/s (0: loopback); load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "largest archive: ${largest%%$'\t'*} $(( ${largest##*$'\t'} / 1024 )) kB"
printf '  %-36s %12s %12s %12s\n' "" min median max
printf '  %-36s %12s %12s %12s\n' "full round, ms" $(cut -d' ' -f1 "$work/full.t" | median)
printf '  %-36s %12s %12s %12s\n' "unchanged round, ms" $(cut -d' ' -f1 "$work/unchanged.t" | median)
printf '  %-36s %12s %12s %12s\n' "full round, bytes" $(cut -d' ' -f2 "$work/full.t" | median)
printf '  %-36s %12s %12s %12s\n' "unchanged round, bytes" $(cut -d' ' -f2 "$work/unchanged.t" | median)
read -r tmin tmed tmax < <(ratio 1 | median)
read -r bmin bmed bmax < <(ratio 2 | median)
printf '  %-36s %12s %12s %12s\n' "unchanged / full, time %" "$tmin" "$tmed" "$tmax"
printf '  %-36s %12s %12s %12s\n' "unchanged / full, bytes %" "$bmin" "$bmed" "$bmax"
if [[ -n $baseline ]]; then
  printf '  %-36s %12s %12s %12s\n' "baseline unchanged round, ms" $(cut -d' ' -f1 "$work/baseline.t" | median)
  printf '  %-36s %12s %12s %12s\n' "baseline unchanged / full, time %" $(ratio 1 baseline | median)
  printf '  %-36s %12s %12s %12s\n' "unchanged: this build / baseline" \
    $(paste -d' ' "$work/unchanged.t" "$work/baseline.t" |
      awk '{ n = split($0, f, " "); printf "%.3f\n", f[1] / f[n / 2 + 1] }' | median)
fi
echo "  one instrument gained a day: $(tail -1 "$work/changed.t" | cut -d' ' -f1) ms," \
     "$(tail -1 "$work/changed.t" | cut -d' ' -f2) B, archives fetched: $fetched"
goal "unchanged round at most 1 % of a full round's bytes" "$bmed" 1
goal "unchanged round at most 5 % of a full round's time" "$tmed" 5
if [[ $fetched == "$first_group" ]]; then echo "  met:     one changed instrument fetches its group alone ($fetched)"
else echo "  NOT MET: one changed instrument fetches its group alone (fetched: $fetched)"; fi
if [[ $identical == yes ]]; then echo "  met:     every data.db byte-identical to a full round's"
else echo "  NOT MET: every data.db byte-identical to a full round's"; fi
