#!/usr/bin/env bash
# Runs a Windows program under Wine in the test run's own Wine prefix: the
# emulator the Windows build's tests run through (CMAKE_CROSSCOMPILING_EMULATOR).
#
#   wine-run.sh --prefix DIR PROGRAM.exe [ARGUMENTS...]   run PROGRAM in DIR
#   wine-run.sh --prefix DIR --start                      a fresh prefix
#   wine-run.sh --prefix DIR --stop                       end it and remove it
#
# The prefix is made by the first program that needs it (once: the others
# wait on its lock), with the persistent wineserver and Wine's own services
# started at once with their output on /dev/null, so that none of them ever
# holds the pipe of the test runner that started the program. The start and
# stop forms are the test run's first and last tests: every run works in a
# new prefix, so nothing one run left (a registered service, a registry value)
# meets the next. Wine writes no menu entries into the home folder.
set -euo pipefail

if [ "${1:-}" != "--prefix" ] || [ $# -lt 3 ]; then
  echo "usage: wine-run.sh --prefix DIR (--start | --stop | PROGRAM [ARGUMENTS...])" >&2
  exit 2
fi
prefix=$2
shift 2

export WINEPREFIX=$prefix
export WINEDLLOVERRIDES="winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEDEBUG=${WINEDEBUG:--all}
# No window of Wine's looks for a display, unless the run brings one of its
# own for the window tests (KESTROVA_WINE_DISPLAY=1: the DISPLAY given, as
# xvfb-run gives it).
if [ "${KESTROVA_WINE_DISPLAY:-}" != 1 ]; then
  unset DISPLAY
fi
unset WAYLAND_DISPLAY

lock="$prefix.lock"
mkdir -p "$(dirname "$prefix")"

# Ends the prefix's wineserver (and with it Wine's services) and waits for it.
stop_server() {
  if [ -d "$prefix" ]; then
    wineserver -k >/dev/null 2>&1 9>&- || true
    wineserver -w >/dev/null 2>&1 9>&- || true
  fi
}

# Makes the prefix when it is missing, and starts its wineserver and services
# when they are not running. Called under the lock, which no program started
# here inherits (9>&-): the server and services outlive the caller.
ensure_prefix() {
  if [ ! -f "$prefix/.kestrova-ready" ]; then
    stop_server
    rm -rf "$prefix"
    mkdir -p "$prefix"
  fi
  # Started here, detached, with its output on /dev/null; it stays five
  # minutes after the last program ends, so a run that never reached its
  # stop leaves nothing behind for long. It answers 0 only when it started:
  # one already running for the prefix keeps serving.
  local started=0
  wineserver -p300 </dev/null >/dev/null 2>&1 9>&- && started=1
  if [ ! -f "$prefix/.kestrova-ready" ]; then
    wine wineboot --init </dev/null >/dev/null 2>&1 9>&-
    # Making a prefix can leave two service control managers running (the
    # one the making started and a second), and a service program then
    # reaches the wrong one (StartServiceW fails with 1053): the finished
    # prefix starts again from a new server.
    stop_server
    started=0
    wineserver -p300 </dev/null >/dev/null 2>&1 9>&- && started=1
    touch "$prefix/.kestrova-ready"
  fi
  if [ $started = 1 ]; then
    # Wine's services (services.exe, plugplay, ...) start with the first
    # program a new server runs: here, with their output on /dev/null.
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
}

case "$1" in
  --start)
    exec 9>"$lock"
    flock 9
    stop_server
    rm -rf "$prefix"
    ensure_prefix
    ;;
  --stop)
    exec 9>"$lock"
    flock 9
    stop_server
    rm -rf "$prefix"
    ;;
  *)
    (
      flock 9
      ensure_prefix
    ) 9>"$lock"
    exec wine "$@"
    ;;
esac
