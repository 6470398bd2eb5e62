#!/usr/bin/env bash
# The setup's main job against the bundled demo data server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
echo "run-demo: the unattended installation is not assembled yet; built programs:"
ls build/bin
