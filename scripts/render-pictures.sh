#!/usr/bin/env bash
# Takes the README's pictures of the wizard (both paths, the agreement, the
# folder picker, the update notice, the log view, the failed and the partly
# failed finish page, the data page by keyboard)
# from the real program: Instalator runs on a virtual display with a window
# manager against the demo data server and is worked by clicks and keys.
# Starts and ends everything it needs; the pictures land in docs/pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Instalator dataserver kestro aktualizator AktKVSRV
python3 scripts/render_pictures.py build/bin docs/pictures
