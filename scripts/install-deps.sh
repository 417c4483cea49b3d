#!/usr/bin/env bash
# Installs the distribution packages the build, the programs and the tests need.
# Only missing packages are installed, so a second run costs a few seconds.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev libgl-dev libqt6svg6 qt6-qpa-plugins
  qt6-translations-l10n
  libsodium-dev libsqlite3-dev
  unicode-data
  fonts-wqy-microhei
  postgresql-15 postgresql-client-15
  xvfb xauth poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
