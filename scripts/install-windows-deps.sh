#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its tests under Wine
# need: the mingw-w64 cross compilers (posix threads), Wine (32- and 64-bit),
# mingw-w64's zlib, what scripts/build-windows-libs.sh builds the libraries
# with, and Xvfb for the window tests. wine32 is an i386 package: the i386 architecture is added
# first. Idempotent, as install-deps.sh: packages already present are
# skipped, and nothing is fetched or changed when everything is there.
# Ends 1 when the packages cannot be installed (no root and no sudo, no
# package source): the caller decides what that means.
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine32:i386 wine64
  libz-mingw-w64-dev
  googletest dpkg-dev tcl
  cmake ninja-build pkg-config sqlcipher
  xvfb file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-windows-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-windows-deps: not root and no sudo: cannot install ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "install-windows-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386 || exit 1
fi
$SUDO apt-get update -qq || exit 1
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" || exit 1
