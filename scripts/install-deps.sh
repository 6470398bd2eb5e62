#!/usr/bin/env bash
# Installs the Debian packages the build, the tools and the tests need.
# Idempotent: packages already present are skipped, and nothing is fetched
# when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang clang-format libfuzzer-14-dev
  qt6-base-dev qt6-translations-l10n fonts-dejavu-core fonts-wine
  libsqlcipher-dev sqlcipher sqlite3
  libcurl4-openssl-dev curl
  libzip-dev zip unzip libdeflate-dev
  libssl-dev
  libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev xvfb openbox xdotool x11-utils imagemagick
  liblnk-utils
  tinyproxy
  attr
  time
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
