#!/usr/bin/env bash
# The Windows setup itself (Instalator.exe, built for 32-bit Windows),
# unattended under Wine, against the bundled demo data server (the Linux
# one, on loopback): a new Wine prefix, `Instalator.exe /Repair` without a
# display, then the same short summary as scripts/run-demo.sh, read from
# that prefix (installation directory, registry entries through Wine's reg,
# shortcuts, each group's outcome and data.db, the logs).
#
# Run as `bash scripts/run-demo.sh --windows`. The prefix is
# KESTROVA_WINE_PREFIX (default: build-win/demo-prefix, made anew) and is
# kept afterwards; its drive C: is <prefix>/drive_c. The demo server
# publishes the Windows programs built here (AktKVSRV.exe, Aktualizator.exe,
# Kestro.exe) as the component archives of the program file list, as the
# Linux demo publishes the Linux ones, so the setup fetches, installs and
# starts the real Windows programs and ends 0. A program the Windows build
# does not make is not published: the setup then ends 3 naming it as not
# arrived.
#
# The demo leaves no process running: at its end it stops the data server
# and the prefix's Wine server, and with it every program of the prefix (the
# updater service included). The service is registered to start with the
# machine, so it starts again with the prefix's next program, for example:
#   WINEPREFIX=build-win/demo-prefix wine sc query kVUpd_SVC
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if ! bash scripts/install-windows-deps.sh; then
  echo "run-demo: the mingw-w64 and Wine packages cannot be installed on this machine" >&2
  exit 1
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target reg kvdata dataserver
prefix=$(bash scripts/build-windows-libs.sh | tail -n 1)
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DKESTROVA_WINDOWS_PREFIX="$prefix" >/dev/null
# The Windows programs that build here: the viewer only where the Windows
# build has it.
targets=(Instalator AktKVSRV aktualizator)
if cmake --build build-win --target help 2>/dev/null | grep -q '^kestro:'; then targets+=(kestro); fi
cmake --build build-win --target "${targets[@]}"
file build-win/bin/Instalator.exe

bin="$PWD/build/bin"
winbin="$PWD/build-win/bin"
wineprefix="${KESTROVA_WINE_PREFIX:-$PWD/build-win/demo-prefix}"
case "$wineprefix" in /*) ;; *) wineprefix="$PWD/$wineprefix" ;; esac
export WINEPREFIX="$wineprefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY KESTROVA_ROOT
wine_run() { bash scripts/wine-run.sh --prefix "$wineprefix" "$@"; }

echo "== A new Wine prefix: $wineprefix (about 15 s)"
wine_run --start
# An address the setup opens at its end goes to no browser of the desktop.
wine_run reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d true /f >/dev/null

# The demo data server, on a free port of this machine only.
server_log="$PWD/build-win/demo-dataserver.log"
server_out=$(mktemp)
# It publishes the Windows programs that are built as component archives.
components=()
for program in AktKVSRV.exe Aktualizator.exe Kestro.exe; do
  if [ -f "$winbin/$program" ]; then components+=(--component "$winbin/$program"); fi
done
"$bin/dataserver" --port 0 --groups 6 --instruments 8 --days 250 --log "$server_log" \
  "${components[@]}" >"$server_out" 2>&1 &
server=$!
finish() {
  kill "$server" 2>/dev/null || true
  # The prefix's programs end with its Wine server; the prefix stays.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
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

echo "== Instalator.exe /Repair under Wine (unattended, no display)"
run_out=$(mktemp)
status=0
KESTROVA_ASSUME=yes KESTROVA_DATA_SERVER="$host" \
  wine_run "$winbin/Instalator.exe" /Repair </dev/null >"$run_out" 2>&1 || status=$?
cat "$run_out"
rm -f "$run_out"
echo "   exit code: $status (3: a program of the product was not published or did not arrive)"

drive_c="$wineprefix/drive_c"
install_dir="$drive_c/Program Files (x86)/Norvik/Kestrova"
data_dir="$drive_c/ProgramData/Kestrova"

echo "== Installation directory: C:\\Program Files (x86)\\Norvik\\Kestrova\\"
ls -1 "$install_dir"

# Wine's reg prints in the console's code page; the values here are ASCII.
# A 32-bit program's machine-wide keys are those of the 32-bit view.
reg_query() { wine_run reg query "$@" 2>/dev/null | tr -d '\r' | sed '/^$/d' || true; }
echo "== Registry entries"
reg_query 'HKLM\SOFTWARE\Norvik\Kestrova' /reg:32
reg_query 'HKCU\SOFTWARE\Norvik\Kestrova'
reg_query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova' /reg:32
reg_query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' /v AktKestro /reg:32
reg_query 'HKLM\SYSTEM\CurrentControlSet\Services\kVUpd_SVC' /v ImagePath
echo "== The updater service"
wine_run sc query kVUpd_SVC 2>/dev/null | tr -d '\r' | grep -E 'SERVICE_NAME|STATE' || true

echo "== Shortcuts"
(cd "$drive_c" && find . -path ./windows -prune -o -name '*.lnk' -print | sed 's|^\./|C:\\|; s|/|\\|g' | sort)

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

echo "== The prefix's programs end with its Wine server as the demo ends; the prefix stays:"
echo "   WINEPREFIX=$wineprefix wine reg query 'HKLM\\SOFTWARE\\Norvik\\Kestrova' /reg:32"
echo "== Done: exit code $status"
exit "$status"
