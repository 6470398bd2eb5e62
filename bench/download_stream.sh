#!/usr/bin/env bash
# PobierzDoStrumienia receiving a 200 MB body from the demo data server,
# beside `curl -s -o /dev/null` of the same URL and form in the same run.
# Prints the wall times, their ratio (goal: at most 1.2) and the peak memory
# (maximum resident set) of both.
#
#   bash bench/download_stream.sh [BUILD_DIR] [MEGABYTES] [ROUNDS]
set -euo pipefail
build=${1:-build}
megabytes=${2:-200}
rounds=${3:-5}
bin=$build/bin
for program in dataserver netfetch; do
  [[ -x $bin/$program ]] || { echo "build $bin/$program first" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A component file of random bytes; archives above 8 MB are stored, so the
# archive served is as large as the file.
mkdir "$work/components"
head -c $((megabytes * 1024 * 1024)) /dev/urandom > "$work/components/duzy.bin"
"$bin/dataserver" --port 0 --components "$work/components" --log /dev/null > "$work/server.out" &
server_pid=$!
for _ in $(seq 100); do
  grep -q listening "$work/server.out" 2>/dev/null && break
  sleep 0.2
done
host=$(sed -n 's|.*http://||p' "$work/server.out")
[[ -n $host ]] || { echo "dataserver did not start" >&2; exit 1; }
url="http://$host/Mody/PRO/get_zip.php"

measure() {  # prints "seconds peak_kb" of the command
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time" "$@" > /dev/null
  end=$(date +%s%N)
  echo "$(echo "scale=3; ($end - $start) / 1000000000" | bc) $(tail -1 "$work/time")"
}

best_ours=; best_curl=; best_shm=; peak_ours=0; peak_curl=0
for round in $(seq "$rounds"); do
  read -r t m < <(measure "$bin/netfetch" "$host" /Mody/PRO/get_zip.php ID=NRID FILE=duzy_bin)
  if [[ -z $best_ours ]] || (( $(echo "$t < $best_ours" | bc) )); then best_ours=$t; fi
  if (( m > peak_ours )); then peak_ours=$m; fi
  read -r t m < <(measure curl -s -o /dev/null -F ID=NRID -F FILE=duzy_bin -F c=c "$url")
  if [[ -z $best_curl ]] || (( $(echo "$t < $best_curl" | bc) )); then best_curl=$t; fi
  if (( m > peak_curl )); then peak_curl=$m; fi
  # For reference: curl keeping the body in memory too (a tmpfs file).
  read -r t m < <(measure curl -s -o "/dev/shm/kv_bench_$$" -F ID=NRID -F FILE=duzy_bin -F c=c "$url")
  rm -f "/dev/shm/kv_bench_$$"
  if [[ -z $best_shm ]] || (( $(echo "$t < $best_shm" | bc) )); then best_shm=$t; fi
  echo "round $round: PobierzDoStrumienia ${best_ours}s best so far, curl ${best_curl}s best so far"
done
echo "body: $megabytes MB, best of $rounds rounds"
echo "PobierzDoStrumienia: ${best_ours} s, peak memory $((peak_ours / 1024)) MB"
echo "curl -s -o /dev/null: ${best_curl} s, peak memory $((peak_curl / 1024)) MB"
echo "curl -s -o /dev/shm/FILE (body kept in memory): ${best_shm} s"
echo "ratio (ours / curl to /dev/null): $(echo "scale=3; $best_ours / $best_curl" | bc)"
