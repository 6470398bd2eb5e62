#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# KESTROVA_CMAKE_ARGS adds build options (CI sets warnings as errors).
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KESTROVA_CMAKE_ARGS:-}
cmake --build build
cd build
ctest --no-tests=error --output-on-failure -j 2 "$@"
