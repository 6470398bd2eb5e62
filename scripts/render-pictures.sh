#!/usr/bin/env bash
# Renders every page of the wizard (the simple and the advanced path), the
# agreement, the update notice, the log view and the failed finish page to
# PNG files in docs/pictures, without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target wizard-pictures
rm -rf docs/pictures
QT_QPA_PLATFORM=offscreen build/bin/wizard-pictures docs/pictures 2>/dev/null
