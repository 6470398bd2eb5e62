#!/usr/bin/env bash
# Two `kvdata build` runs of the same group into the same data.db at once:
# neither crashes, both report success (the second waits for the first),
# the file on disk is the complete result of one of them, and nothing else
# is left beside it.
#   bash quote_concurrent_builds.sh KVDATA MAKE_QUOTE_ARCHIVE.PY [TRIALS]
set -euo pipefail
kvdata=$1
maker=$2
trials=${3:-20}
# In memory where the machine has it: the flushes cost nothing there, and a
# kill hits the process the same way.
if [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export KESTROVA_ROOT=$work/machine

python3 "$maker" --instruments 40 --records 2000 --kind ordinary --seed 1 "$work/a.zip"
python3 "$maker" --instruments 50 --records 2000 --kind ordinary --seed 2 "$work/b.zip"
mkdir "$work/ref" "$work/group"
"$kvdata" build "$work/a.zip" Fundusze "$work/ref/a.db"
"$kvdata" build "$work/b.zip" Fundusze "$work/ref/b.db"

target=$work/group/data.db
for trial in $(seq "$trials"); do
  # Half the trials replace an existing file, half make the first one.
  if [ $((trial % 2)) -eq 0 ]; then cp "$work/ref/a.db" "$target"; else rm -f "$target"; fi
  "$kvdata" build "$work/a.zip" Fundusze "$target" 2> "$work/a.err" &
  first=$!
  "$kvdata" build "$work/b.zip" Fundusze "$target" 2> "$work/b.err" &
  second=$!
  status_a=0 status_b=0
  wait "$first" || status_a=$?
  wait "$second" || status_b=$?
  if [ "$status_a" -ne 0 ] || [ "$status_b" -ne 0 ]; then
    echo "trial $trial: exit codes $status_a and $status_b" >&2
    cat "$work/a.err" "$work/b.err" >&2
    exit 1
  fi
  if ! cmp -s "$target" "$work/ref/a.db" && ! cmp -s "$target" "$work/ref/b.db"; then
    echo "trial $trial: data.db is the result of neither build" >&2
    exit 1
  fi
  leftovers=$(ls -A "$work/group" | grep -vx data.db || true)
  if [ -n "$leftovers" ]; then
    echo "trial $trial: left beside data.db: $leftovers" >&2
    exit 1
  fi
done
echo "$trials trials: both builds succeeded every time, data.db always whole"
