#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 into BUILD_DIR (default
# build-windows): tempixd.exe, setup.exe, the core's tests, and the release
# folder BUILD_DIR/release with its zip. tools/run-tests-windows.sh runs the
# tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-windows}"
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" "$@" >/dev/null
cmake --build "$dir"
