#!/usr/bin/env bash
# Where the floor of an unchanged updater round lies: the program's start and
# end, and a group's fixed cost. In one series, each command in turn (the
# order rotating from run to run), RUNS times:
#   - /bin/true: starting a program at all;
#   - kvdata rejecting an option at once: the libraries of the round (curl,
#     SQLCipher, libzip, libdeflate) loaded and let go;
#   - the same with Qt Core, then Qt Core, Gui and Widgets, loaded as well
#     (LD_PRELOAD): what Qt adds to a start;
#   - Aktualizator.exe rejecting an option at once: the updater's own start;
#   - an unchanged round of Aktualizator.exe (" SLEEP_OFF") on a machine the
#     setup's download prepared with GROUPS groups of INSTRUMENTS instruments
#     × DAYS days (small: the groups' fixed costs, little per instrument).
# Prints min/median/max ms of each and the fixed cost of a group,
# (round - updater's start) / GROUPS.
#
#   bash bench/updater_floor.sh [BUILD_DIR] [RUNS] [GROUPS] [INSTRUMENTS] [DAYS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs=${2:-21}
groups=${3:-6}
instruments=${4:-100}
days=${5:-300}
bin=$build/bin
for program in dataserver kvdata Aktualizator.exe; do
  [[ -x $bin/$program ]] || { echo "build $bin/$program first" >&2; exit 1; }
done
qt=$(ldd "$bin/Aktualizator.exe" | awk '$1 ~ /^libQt6(Core|Gui|Widgets)\.so/ { print $1 "=" $3 }')
qt_path() { echo "$qt" | sed -n "s|^libQt6$1\.so[^=]*=||p"; }
core=$(qt_path Core) gui=$(qt_path Gui) widgets=$(qt_path Widgets)
[[ -n $core && -n $gui && -n $widgets ]] || { echo "no Qt 6 libraries in Aktualizator.exe" >&2; exit 1; }

work="$(mktemp -d -p "${BENCH_DIR:-$build}" updater-floor.XXXXXX)"
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/dataserver" --port 0 --groups "$groups" --instruments "$instruments" --days "$days" \
  --log /dev/null > "$work/server.out" &
server_pid=$!
for _ in $(seq 600); do
  grep -q listening "$work/server.out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
host=$(sed -n 's|.*http://||p' "$work/server.out")
[[ -n $host ]] || { echo "dataserver did not start" >&2; exit 1; }
export KESTROVA_DATA_SERVER=$host KESTROVA_ROOT=$work/machine
unset DISPLAY QT_QPA_PLATFORM
echo "preparing: the setup's download of $groups groups × $instruments instruments × $days days..." >&2
"$bin/kvdata" sync > /dev/null
"$bin/kvdata" update > /dev/null

names=(true kvdata kvdata+QtCore kvdata+QtCoreGuiWidgets Aktualizator-rejected unchanged-round)
run_one() {
  case $1 in
    0) /bin/true ;;
    1) "$bin/kvdata" --bad ;;
    2) LD_PRELOAD=$core "$bin/kvdata" --bad ;;
    3) LD_PRELOAD=$core:$gui:$widgets "$bin/kvdata" --bad ;;
    4) "$bin/Aktualizator.exe" --bad ;;
    5) "$bin/Aktualizator.exe" " SLEEP_OFF" || { echo "the round failed" >&2; exit 1; } ;;
  esac
}
for run in $(seq "$runs"); do
  for k in 0 1 2 3 4 5; do
    j=$(((k + run) % 6))
    # Every round a download log of its own (its name counts seconds).
    [[ $j == 5 ]] && sleep 1.1
    start=$(date +%s%N)
    run_one "$j" > /dev/null 2>&1 || [[ $j != 5 ]]
    end=$(date +%s%N)
    echo $(((end - start) / 1000)) >> "$work/$j.t"
  done
done

# stats FILE: min median max in ms.
stats() {
  sort -n "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                            printf "%.1f %.1f %.1f\n", v[1] / 1000, m / 1000, v[NR] / 1000 }'
}
echo "groups $groups, instruments $instruments, days $days; $runs runs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '  %-28s %8s %8s %8s\n' ms min median max
for j in 0 1 2 3 4 5; do
  read -r lo med hi < <(stats "$work/$j.t")
  printf '  %-28s %8s %8s %8s\n' "${names[$j]}" "$lo" "$med" "$hi"
done
read -r _ start_med _ < <(stats "$work/4.t")
read -r _ round_med _ < <(stats "$work/5.t")
awk -v r="$round_med" -v s="$start_med" -v g="$groups" \
  'BEGIN { printf "  a group'"'"'s fixed cost (round - start) / groups: %.1f ms\n", (r - s) / g }'
