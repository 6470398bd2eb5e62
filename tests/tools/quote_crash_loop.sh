#!/usr/bin/env bash
# `kvdata build` killed (SIGKILL) at random moments while it replaces an
# existing data.db: after every kill the file is, byte for byte, the old one
# or the complete new one, and once the next build has run nothing but
# data.db is left in its folder.
#   bash quote_crash_loop.sh KVDATA MAKE_QUOTE_ARCHIVE.PY [TRIALS]
set -euo pipefail
kvdata=$1
maker=$2
trials=${3:-20}
# In memory where the machine has it: the flushes cost nothing there, and a
# kill hits the process the same way.
if [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export KESTROVA_ROOT=$work/machine

python3 "$maker" --instruments 40 --records 2000 --kind ordinary --seed 1 "$work/old.zip"
python3 "$maker" --instruments 50 --records 2000 --kind ordinary --seed 2 "$work/new.zip"
mkdir "$work/ref" "$work/group"
"$kvdata" build "$work/old.zip" Fundusze "$work/ref/old.db"
start=$(date +%s%N)
"$kvdata" build "$work/new.zip" Fundusze "$work/ref/new.db"
build_us=$(( ($(date +%s%N) - start) / 1000 ))

target=$work/group/data.db
old=0 new=0
for trial in $(seq "$trials"); do
  cp "$work/ref/old.db" "$target"
  "$kvdata" build "$work/new.zip" Fundusze "$target" 2> /dev/null &
  pid=$!
  # A moment anywhere from the start to a little past the usual end.
  delay_us=$(( RANDOM * (build_us * 5 / 4) / 32768 ))
  sleep "$(printf '0.%06d' "$delay_us")"
  kill -9 "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  if cmp -s "$target" "$work/ref/old.db"; then
    old=$((old + 1))
  elif cmp -s "$target" "$work/ref/new.db"; then
    new=$((new + 1))
  else
    echo "trial $trial: data.db is neither the old file nor the new one" >&2
    exit 1
  fi
  # The next build clears what the killed one left.
  "$kvdata" build "$work/old.zip" Fundusze "$target"
  leftovers=$(ls -A "$work/group" | grep -vx data.db || true)
  if [ -n "$leftovers" ]; then
    echo "trial $trial: left beside data.db after the next build: $leftovers" >&2
    exit 1
  fi
  cmp -s "$target" "$work/ref/old.db" || { echo "trial $trial: the next build is wrong" >&2; exit 1; }
done
echo "$trials trials: old file $old times, new file $new times, never anything else"
