#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs all tests.
# With --fast only the unit tests run (in-process, no servers, programs or
# displays): the inner loop. Further arguments go to ctest.
set -euo pipefail
labels=()
if [ "${1:-}" = "--fast" ]; then
  labels=(-L unit)
  shift
fi
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# KESTROVA_CMAKE_ARGS adds build options (CI sets warnings as errors).
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KESTROVA_CMAKE_ARGS:-}
cmake --build build
cd build
ctest --no-tests=error --output-on-failure -j 2 "${labels[@]}" "$@"
