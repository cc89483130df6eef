#!/usr/bin/env bash
# Installs the dependencies, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh build "$@"
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 1200
