#!/usr/bin/env bash
# Installs the dependencies, builds, and replays the bundled clean hour on
# virtual time with a simulated system clock, printing every minute and
# every clock setting.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh build
exec build/src/tempixd -NoReg --replay samples/clean-2024-06-01.mfs --speed max --dry-run \
  --start-time 2024-06-01T10:00Z "$@"
