#!/usr/bin/env bash
# `reg add` killed with SIGKILL at random moments, over and over, on a hive
# of a few thousand values: after every kill the hive still parses and holds
# every value that a finished `reg add` wrote, and after the next finished
# write no temporary file of a killed writer is left beside it.
#
#   reg_crash_loop.sh REG_PROGRAM [SECONDS]      (default 4 s of trials)
set -euo pipefail
reg="$1"
seconds="${2:-4}"
root="$(mktemp -d /tmp/kv_regcrash_XXXXXX)"
trap 'rm -rf "$root"' EXIT
export KESTROVA_ROOT="$root"
key='HKLM\SOFTWARE\Crash'
fail() { echo "reg_crash_loop: $*" >&2; exit 1; }

# A hive big enough that writing it takes a while to cut into, laid down
# as the hive file itself.
base=1500
mkdir -p "$root/registry"
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Crash]\r\n'
  for ((i = 1; i <= base; i++)); do printf '"b%d"="%0100d"\r\n' "$i" "$i"; done
} >"$root/registry/machine.reg"

# The values the hive must hold: every base value and every finished write.
declare -A committed=()
check_hive() {
  local listing
  listing="$("$reg" query "$key")" || fail "trial $1: the hive no longer parses"
  local present
  present="$(awk -v want="$base" '$2 == "REG_SZ" && $1 ~ /^b[0-9]+$/ { n++ } END { print (n == want) }' <<<"$listing")"
  [ "$present" = 1 ] || fail "trial $1: base values were lost"
  local name
  for name in "${!committed[@]}"; do
    grep -q "^    $name    REG_SZ    ${committed[$name]}\$" <<<"$listing" ||
      fail "trial $1: the finished write of $name was lost"
  done
}

# How long one finished write takes here: the kills fall at random moments
# within that time and a little after, so that most cut a write short
# however fast or loaded the machine is.
started=$(date +%s%N)
"$reg" add "$key" /v measure /d 0 /f >/dev/null || fail "a first write failed"
committed[measure]=0
write_us=$((($(date +%s%N) - started) / 1000))
((write_us > 0)) || write_us=1
((write_us < 900000)) || write_us=900000

trials=0
kills=0
leftovers=0
end=$((SECONDS + seconds))
while ((SECONDS < end)); do
  trials=$((trials + 1))
  name="w$trials"
  "$reg" add "$key" /v "$name" /d "$trials" /f >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%06d' $(((RANDOM * 32768 + RANDOM) % (write_us * 11 / 10 + 1))))"
  kill -9 "$pid" 2>/dev/null || true
  status=0
  wait "$pid" 2>/dev/null || status=$?
  if [ "$status" -eq 0 ]; then
    committed[$name]=$trials
  elif [ "$status" -eq 137 ]; then
    kills=$((kills + 1))
  else
    fail "trial $trials: reg add ended with $status"
  fi
  if compgen -G "$root/registry/machine.reg.tmp-*" >/dev/null; then leftovers=$((leftovers + 1)); fi
  check_hive "$trials"
done

((kills > 0)) || fail "no writer was killed in $trials trials"
"$reg" add "$key" /v last /d done /f >/dev/null || fail "the write after the trials failed"
committed[last]=done
check_hive final
if compgen -G "$root/registry/*.tmp-*" >/dev/null; then
  fail "temporary files are left after the next write: $(ls "$root/registry")"
fi
echo "reg_crash_loop: $trials trials, $kills writers killed, $leftovers left a temporary file," \
  "${#committed[@]} finished writes kept"
