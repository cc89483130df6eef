#!/usr/bin/env bash
# Draws the icon files of tempix.exe (its icon, the receiver's picture)
# from the project's SVG pictures, with the Linux build's tempix-pictures,
# into src/wingui/pictures/. Run it after changing src/gui/icons/.
#   tools/windows-pictures.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target tempix-pictures >/dev/null
mkdir -p src/wingui/pictures
"$build/src/gui/tempix-pictures" src/wingui/pictures
ls -l src/wingui/pictures
