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
  # F1 opens the help page in the desktop's browser through xdg-open.
  xdg-utils
  # The tray and screenshot tests: an X server, a notification area, input
  # and window tools, and the desktop file check; a window manager for the
  # tests of focus, minimising and closing.
  xvfb xauth trayer xdotool x11-utils imagemagick desktop-file-utils openbox)
# The time-service tests and the Debian package: a real chronyd, systemd-analyze
# for the unit, dpkg-shlibdeps for the dependencies, lintian for the check.
PACKAGES+=(chrony systemd dpkg-dev lintian file)
# The format check and the static analysis of the core: the clang-format and
# clang-tidy of Debian 12, whose version the checks require.
PACKAGES+=(clang-format-14 clang-tidy-14)
# The Windows build (tools/build-windows.sh): the mingw-w64 cross compiler
# with POSIX threads, googletest's source to build it for mingw, Wine to
# run the programs and tests (wine64 is the 64-bit loader), and zip for the
# release.
PACKAGES+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 zip)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  # No service that a package brings may start while it is installed: a
  # chronyd started that way would take over the real clock. A policy of
  # the machine's own is left alone.
  policy=""
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
    trap '$SUDO rm -f "$policy"' EXIT
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
