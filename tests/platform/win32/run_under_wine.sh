#!/bin/bash
# Builds the tests of the Win32 facilities against the platform library of a
# Windows build and runs them under Wine in a throwaway prefix, until the
# Windows build runs them through CTest.
#   bash tests/platform/win32/run_under_wine.sh BUILD_WIN [OUT_DIR]
# BUILD_WIN is a folder configured with cmake/mingw-i686.cmake and built
# (its platform/libkv_platform.a, and GoogleTest from the libraries prefix
# it names). Without a display the whole run goes under xvfb-run when it is
# installed (Wine's desktop is made with the prefix's first program, and
# windows need it); otherwise the windows test skips.
set -euo pipefail
if [[ -z ${DISPLAY:-} ]] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a bash "$0" "$@"
fi
build=$(cd "${1:?usage: run_under_wine.sh BUILD_WIN [OUT_DIR]}" && pwd)
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../../.." && pwd)
prefix=$(sed -n 's/^KESTROVA_WINDOWS_PREFIX:PATH=//p' "$build/CMakeCache.txt")
cxx=i686-w64-mingw32-g++-posix
flags=(-std=c++20 -O1 -Wall -Wextra -I"$tree" -I"$tree/tests" -I"$prefix/include" -static
  -static-libgcc -static-libstdc++)
libs=("$build/platform/libkv_platform.a" -L"$prefix/lib"
  -lcrypto -lole32 -luuid -ladvapi32 -lshell32 -luser32 -lcrypt32 -lws2_32 -lbcrypt)
for helper in stop_control_service test_child; do
  "$cxx" "${flags[@]}" -municode "$here/$helper.cc" "${libs[@]}" -o "$out/$helper.exe"
done
tests=()
for source in "$here"/*_win32_test.cc; do
  name=$(basename "$source" .cc)
  [[ $name == files_win32_test ]] && continue # built with its resource by the Windows build
  "$cxx" "${flags[@]}" "$source" -L"$prefix/lib" -lgtest_main -lgtest "${libs[@]}" -o "$out/$name.exe"
  tests+=("$name")
done

export WINEPREFIX=$out/prefix WINEDLLOVERRIDES=winemenubuilder.exe=d WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1
wine wineboot -i >/dev/null 2>&1
# A new prefix can be left with two service control managers (the one its
# making started and a second one), of which the service programs reach the
# wrong one: StartServiceW then fails with 1053. Wine is started once more
# on the finished prefix, and its services (with their output never on the
# caller's pipe) with the first program.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
wineserver -p >/dev/null 2>&1
wine cmd /c exit >/dev/null 2>&1
failed=0
for name in "${tests[@]}"; do
  if wine "$out/$name.exe" </dev/null; then :; else
    echo "FAILED: $name" >&2
    failed=1
  fi
done
# The updater service as the setup registers it: AktKVSRV.exe from a folder
# with blanks registers itself with its path quoted, runs, and goes on
# /uninstall after its stop control.
service_dir="$WINEPREFIX/drive_c/Program Files (x86)/Kestrova Test"
mkdir -p "$service_dir"
cp "$build/bin/AktKVSRV.exe" "$service_dir/"
check() {
  if ! "$@"; then
    echo "FAILED: AktKVSRV: $*" >&2
    failed=1
  fi
}
(cd "$service_dir" && wine ./AktKVSRV.exe /install /silent </dev/null)
check test "$(wine reg query 'HKLM\SYSTEM\CurrentControlSet\Services\kVUpd_SVC' /v ImagePath 2>/dev/null |
  tr -d '\r' | sed -n 's/^ *ImagePath *REG_SZ *//p')" = '"C:\Program Files (x86)\Kestrova Test\AktKVSRV.exe"'
check grep -q RUNNING <(wine sc query kVUpd_SVC 2>/dev/null)
(cd "$service_dir" && wine ./AktKVSRV.exe /uninstall /silent </dev/null)
check test -z "$(wine sc query kVUpd_SVC 2>/dev/null | grep RUNNING)"
check test "$(wine reg query 'HKLM\SYSTEM\CurrentControlSet\Services\kVUpd_SVC' >/dev/null 2>&1; echo $?)" != 0
[[ $failed == 0 ]] && echo "AktKVSRV: registered with its path quoted, ran, stopped and removed" >&2
wineserver -k || true
exit $failed
