#!/bin/bash
# Builds the tests of the Win32 facilities with mingw-w64 (i686, static) and
# runs them under Wine in a throwaway prefix, before the Windows build of the
# whole tree does it through CTest.
#   bash tests/platform/win32/run_under_wine.sh GTEST_PREFIX [OUT_DIR]
# GTEST_PREFIX holds include/gtest and lib/libgtest.a built for i686 mingw
# (scripts/build-windows-libs.sh makes one). The windows test runs under
# xvfb-run when it is installed, and skips without a display otherwise.
set -euo pipefail
gtest=${1:?usage: run_under_wine.sh GTEST_PREFIX [OUT_DIR]}
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../../.." && pwd)
cxx=i686-w64-mingw32-g++-posix
flags=(-std=c++20 -O1 -Wall -Wextra -I"$tree" -I"$gtest/include" -static -static-libgcc -static-libstdc++)
libs=(-lole32 -luuid -ladvapi32 -lshell32 -luser32)
p=$tree/platform
common=("$p/case_fold.cc" "$p/utf8.cc" "$p/text_encoding.cc" "$p/registry.cc" "$p/registry_tree.cc"
  "$p/regedit_format.cc" "$p/shell_link_bytes.cc" "$here/standalone_machine.cc")
facilities=()
for facility in host_clock processes program_runner registry service_stop services shell_links \
  special_folders user_interaction windows; do
  facilities+=("$p/win32/$facility.cc")
done
cd "$tree"
for helper in stop_control_service test_child; do
  "$cxx" "${flags[@]}" -municode "$here/$helper.cc" "${facilities[@]}" "${common[@]}" "${libs[@]}" \
    -o "$out/$helper.exe"
done
tests=()
for source in "$here"/*_win32_test.cc; do
  name=$(basename "$source" .cc)
  "$cxx" "${flags[@]}" -I"$tree/tests" "$source" "${facilities[@]}" "${common[@]}" \
    -L"$gtest/lib" -lgtest_main -lgtest "${libs[@]}" -o "$out/$name.exe"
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
  runner=(wine)
  if [[ $name == windows_win32_test ]] && command -v xvfb-run >/dev/null; then
    runner=(xvfb-run -a wine)
  fi
  if "${runner[@]}" "$out/$name.exe" </dev/null; then :; else
    echo "FAILED: $name" >&2
    failed=1
  fi
done
wineserver -k || true
exit $failed
