#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own build folder and runs each for
# SECONDS (default 60), starting from its seed corpus in fuzz/corpus/TARGET/.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]      all targets, or those named
#
# Inputs found along the way are kept in <build>/corpus/TARGET/ (the seeds in
# the repository stay as they are), so a later run goes on from there; an
# input that crashes is saved in <build>/artifacts/TARGET/. Ends 1 when any
# target crashed, leaked or hung. KESTROVA_FUZZ_BUILD names the build folder
# (default build-fuzz); KESTROVA_FUZZ_TIMEOUT the seconds one input may take
# before it counts as a hang (default 25; raise it on a busy machine).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
build="${KESTROVA_FUZZ_BUILD:-build-fuzz}"
input_timeout="${KESTROVA_FUZZ_TIMEOUT:-25}"

bash scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKESTROVA_FUZZ=ON \
  -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_BENCHMARKS=OFF "${launcher[@]}" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzzer.cc; do
    targets+=("$(basename "$source" .cc)")
  done
fi
cmake --build "$build" --target "${targets[@]}"

failed=0
summary=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  if [ -d "fuzz/corpus/$target" ]; then seeds=("fuzz/corpus/$target"); fi
  log="$build/$target.log"
  echo "fuzz: $target for ${seconds} s"
  status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout="$input_timeout" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ "$status" -ne 0 ]; then
    failed=1
    tail -n 60 "$log"
    summary+=("$target: ${runs:-?} executions, FAILED (exit $status; inputs in $artifacts)")
  else
    summary+=("$target: ${runs:-?} executions, 0 crashes")
  fi
done
printf 'fuzz: %s\n' "${summary[@]}"
exit "$failed"
