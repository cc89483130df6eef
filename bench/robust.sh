#!/bin/sh
# Robust decoder benchmark: the real London recording with --robust (time and
# peak memory of a fast replay), then coverage, wrong labels and time to the
# first label for the recording from every 30-minute offset and for noisy
# simulated days, the clock settings' largest error against the true time of
# their byte, and the time samples the robust sample rule sends with arrival
# times (the share of the minutes after the first label with a sample, their
# largest error; from the bytes alone, a replay, there are none: a sample
# needs the arrival time of its byte). Not a test: its figures depend on the
# machine.
#
# Usage: bench/robust.sh [BUILD_DIR]
#        bench/robust.sh BUILD_DIR --more FAULT JITTER_MS FIRST_SEED LAST_SEED
#        bench/robust.sh BUILD_DIR --starts FAULT JITTER_MS COUNT
#   the second form runs only simulated days from 2024-10-26 00:00 UTC with
#   the seeds given and prints their totals (labels, wrong labels, clock
#   settings and their largest error against the true time of their byte,
#   each setting more than 500 ms off, time samples);
#   the third COUNT starts of 15 minutes and how soon the first label and the
#   first time sample come.
# ROBUST_BENCH_JOBS=N runs the simulations on N threads (default: every core).
set -eu
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
rec="$root/tests/data/msf-2015-08-04-london.mfs"
ninja -C "$build" tempixd robust-bench >/dev/null
if [ "${2:-}" = "--more" ] || [ "${2:-}" = "--starts" ]; then
    shift
    exec env TZ=Europe/London "$build/bench/robust-bench" "$@"
fi
out=$(mktemp)
/usr/bin/time -v "$build/src/tempixd" --robust --replay "$rec" --speed max --dry-run --json \
    --start-time 2015-08-03T23:20Z >"$out" 2>"$out.time"
echo "replay with --robust: $(grep -c RobustUtcTime "$out") markers labelled;" \
    "$(grep 'Elapsed (wall' "$out.time" | sed 's/.*: //') wall," \
    "peak resident $(grep 'Maximum resident' "$out.time" | sed 's/.*: //') kB"
rm -f "$out" "$out.time"
TZ=Europe/London "$build/bench/robust-bench" "$rec" "$root/tests/data/msf-2015-08-04-london.markers.csv"
for noise in "0 0" "0.02 10" "0.05 15" "0.1 30"; do
    # shellcheck disable=SC2086
    TZ=Europe/London "$build/bench/robust-bench" --starts $noise 3000
done
