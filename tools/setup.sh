#!/usr/bin/env bash
# Installs every Debian package the game, its tools and its tests need.
# Idempotent: when everything is already there it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-gfx-dev
  nlohmann-json3-dev libssl-dev libboost-dev
  libsqlite3-dev libsqlitecpp-dev
  googletest libgmock-dev libgtest-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth imagemagick sox libsox-fmt-mp3 librsvg2-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
