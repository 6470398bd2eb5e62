#!/usr/bin/env bash
# The setup itself, unattended, against the bundled demo data server: a new
# machine, `Instalator /Repair` without a display, then a short summary read
# back from that machine (installation directory, registry entries,
# shortcuts, each group's outcome and data.db, the logs).
#
# The machine is KESTROVA_ROOT (default: build/demo-machine, made anew).
# The server publishes the product's programs built here (AktKVSRV.exe,
# Aktualizator.exe, Kestro.exe) as the component archives of the program
# file list, so the installation fetches and runs the real ones.
#
# The demo leaves no process running: at its end it stops the data server
# and every program of the machine (the updater service, the updater and
# the viewer the setup started). To start the service again:
#   KESTROVA_ROOT=build/demo-machine build/bin/Instalator SERVICE
#
# To use the wizard itself on a display instead (the server publishing the
# programs built here):
#   build/bin/dataserver --port 8470 --component build/bin/Kestro.exe \
#     --component build/bin/Aktualizator.exe --component build/bin/AktKVSRV.exe &
#   KESTROVA_ROOT=build/demo-machine build/bin/Instalator
#
# `bash scripts/run-demo.sh --windows` runs the Windows setup under Wine
# instead and prints the same summary, read from the Wine prefix
# (scripts/run-demo-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--windows" ]; then
  exec bash scripts/run-demo-windows.sh
fi
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Instalator reg kvdata dataserver kestro aktualizator AktKVSRV

bin="$PWD/build/bin"
if [ -z "${KESTROVA_ROOT:-}" ]; then
  export KESTROVA_ROOT="$PWD/build/demo-machine"
  rm -rf "$KESTROVA_ROOT"
fi
mkdir -p "$KESTROVA_ROOT"
echo "== The machine: $KESTROVA_ROOT"


# The demo data server, on a free port of this machine only.
server_log="$PWD/build/demo-dataserver.log"
server_out=$(mktemp)
# It publishes the product's programs that are built as component archives.
components=()
for program in AktKVSRV.exe Aktualizator.exe Kestro.exe; do
  if [ -f "$bin/$program" ]; then components+=(--component "$bin/$program"); fi
done
"$bin/dataserver" --port 0 --groups 6 --instruments 8 --days 250 --log "$server_log" \
  "${components[@]}" >"$server_out" 2>&1 &
server=$!

# Every process whose program lies below the machine's root: the service,
# the updater and the viewer the setup started (also when the machine's
# folder has since been deleted).
machine_root=$(realpath "$KESTROVA_ROOT")
stop_machine_programs() {
  local entry exe
  for entry in /proc/[0-9]*; do
    exe=$(readlink "$entry/exe" 2>/dev/null) || continue
    case "$exe" in
      "$machine_root"/*) kill "${entry#/proc/}" 2>/dev/null || true ;;
    esac
  done
}
finish() {
  kill "$server" 2>/dev/null || true
  stop_machine_programs
  rm -f "$server_out"
}
trap finish EXIT
for _ in $(seq 50); do
  grep -q 'listening on' "$server_out" && break
  sleep 0.1
done
host=$(grep -o 'listening on http://[0-9.]*:[0-9]*' "$server_out" | sed 's|.*http://||')
[ -n "$host" ] || { echo "run-demo: the data server did not start" >&2; cat "$server_out" >&2; exit 1; }
echo "== The data server: http://$host (log: $server_log)"

echo "== Instalator /Repair (unattended, no display; the finish page follows the download by 20 s)"
run_out=$(mktemp)
status=0
# No window system at all: the unattended run needs none.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KESTROVA_ASSUME=yes KESTROVA_DATA_SERVER="$host" \
  "$bin/Instalator" /Repair >"$run_out" 2>&1 || status=$?
grep -v '^QStandardPaths' "$run_out" || true
rm -f "$run_out"
echo "   exit code: $status"

install_dir="$KESTROVA_ROOT/drive_c/Program Files/Norvik/Kestrova"
data_dir="$KESTROVA_ROOT/drive_c/ProgramData/Kestrova"

echo "== Installation directory: C:\\Program Files\\Norvik\\Kestrova\\"
ls -1 "$install_dir"

echo "== Registry entries"
"$bin/reg" query 'HKLM\SOFTWARE\Norvik\Kestrova'
"$bin/reg" query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova' || true
"$bin/reg" query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' /v AktKestro || true
"$bin/reg" query 'HKLM\SYSTEM\CurrentControlSet\Services\kVUpd_SVC' || true

echo "== Shortcuts"
(cd "$KESTROVA_ROOT/drive_c" && find . -name '*.lnk' | sed 's|^\./|C:\\|; s|/|\\|g' | sort)

echo "== Each group's outcome (download log)"
download_log=$(ls -1 "$data_dir"/Log/Install_*.xml | tail -n 1)
iconv -f CP1250 -t UTF-8 "$download_log" | tr -d '\r'

echo "== The quote files"
for quotes in "$data_dir"/Data/*/data.db; do
  group=$(basename "$(dirname "$quotes")")
  instruments=$("$bin/kvdata" index "$quotes" | wc -l)
  if "$bin/kvdata" check "$quotes" >/dev/null; then verdict="checked, sound"; else verdict="PROBLEMS"; fi
  echo "   $group: data.db with $instruments instruments, $verdict"
done

echo "== install.log (first and last lines)"
iconv -f CP1250 -t UTF-8 "$data_dir/install.log" | tr -d '\r' | sed -n '1,5p'
echo "   ..."
iconv -f CP1250 -t UTF-8 "$data_dir/install.log" | tr -d '\r' | tail -n 5

echo "== The machine's programs are stopped as the demo ends; to start the updater service again:"
echo "   KESTROVA_ROOT=$KESTROVA_ROOT $bin/Instalator SERVICE"
echo "== Done: exit code $status"
exit "$status"
