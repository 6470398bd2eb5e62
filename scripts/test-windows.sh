#!/usr/bin/env bash
# The Windows build and its tests under Wine: installs the packages
# (install-windows-deps.sh), cross-builds the libraries
# (build-windows-libs.sh, cached outside the clone), configures build-win
# with cmake/mingw-i686.cmake and the tests on, builds it and runs its tests,
# each test program a Windows program under Wine in a prefix made for the
# run (scripts/wine-run.sh), on a private X display (xvfb-run) for the
# window tests. Further arguments go to ctest.
#
# Where the packages cannot be installed the stage is skipped with one line
# and ends 0; a failure of anything after that fails it.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! bash scripts/install-windows-deps.sh; then
  echo "test-windows: SKIPPED: the mingw-w64 and Wine packages cannot be installed on this machine"
  exit 0
fi

# KESTROVA_JOBS bounds the build's parallel jobs (all cores by default).
jobs=()
lib_jobs=()
if [ -n "${KESTROVA_JOBS:-}" ]; then
  jobs=(-j "$KESTROVA_JOBS")
  lib_jobs=("-j$KESTROVA_JOBS")
fi
prefix=$(bash scripts/build-windows-libs.sh "${lib_jobs[@]}" | tail -n 1)

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The end-to-end test of the Windows setup needs the Linux build's demo data
# server, kvdata, reg and setup (build/, which CI's plain stage has made).
linux_bin=()
if [ -f build/CMakeCache.txt ]; then
  cmake --build build "${jobs[@]}" --target dataserver kvdata reg Instalator kestro aktualizator
  linux_bin=(-DKESTROVA_LINUX_BIN_DIR="$PWD/build/bin")
else
  echo "test-windows: no Linux build in build/: the Windows end-to-end test is left out"
fi
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DKESTROVA_WINDOWS_PREFIX="$prefix" \
  -DKESTROVA_BUILD_TESTS=ON -DKESTROVA_WERROR=ON "${launcher[@]}" "${linux_bin[@]}"
cmake --build build-win "${jobs[@]}"
# The setup is a 32-bit Windows program (PE32, Intel 80386).
file build-win/bin/Instalator.exe
cd build-win
# The window tests find their windows on a private X display of the run's.
display=()
if command -v xvfb-run >/dev/null 2>&1; then
  display=(env KESTROVA_WINE_DISPLAY=1 xvfb-run -a)
fi
"${display[@]}" ctest --no-tests=error --output-on-failure -j "${KESTROVA_JOBS:-2}" "$@"
