#!/usr/bin/env bash
# Installs what Tempix needs to build and test on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PACKAGES=(cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev tzdata util-linux time
  # tempix: Qt 6 Widgets and Svg, the xcb and offscreen platforms, and a
  # fixed font so that windows and screenshots look the same everywhere.
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev fonts-dejavu-core
  # The tray and screenshot tests: an X server, a notification area, input
  # and window tools, and the desktop file check.
  xvfb xauth trayer xdotool x11-utils imagemagick desktop-file-utils)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
