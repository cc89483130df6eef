#!/bin/sh
# Compares fast replay with the floor a replay cannot go below: a bare
# parser of the same file (bench/BareParse.cpp). Both read the one-year
# recording of replay-year.sh; they run in turns, fifteen times each, and
# the fastest turn of each counts, so a passing disturbance of the machine
# weighs little. A turn of the bare parser is four runs back to back (its
# time is a quarter of theirs), so that a turn of either takes about as
# long: a shared machine's speed changes by nearly two times from one
# moment to the next, and a short run finds a fast moment more easily than
# a long one.
#
# Usage: bench/replay-ratio.sh [BUILD_DIR]
#   BUILD_DIR  where tempix-sim, tempixd and bench/bare-parse were built
#              (default: build); a Release build is what the figures mean
# Environment: as for replay-year.sh (TEMPIX_BENCH_DIR, TEMPIXD, TEMPIX_SIM);
#   TEMPIX_BENCH_ROUNDS how many turns (default 15)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
tempixd=${TEMPIXD:-"$build/src/tempixd"}
bare="$build/bench/bare-parse"
dir=${TEMPIX_BENCH_DIR:-"${TMPDIR:-/tmp}/tempix-bench"}
file="$dir/year-2024.mfs"

for prog in "$tempixd" "$bare"; do
    if [ ! -x "$prog" ]; then
        echo "replay-ratio.sh: $prog not found or not executable" >&2
        exit 1
    fi
done
# The recording is made (once) by the year benchmark.
if [ ! -f "$file" ]; then
    "$root/bench/replay-year.sh" "$build" > /dev/null
fi

# Seconds one run of a command takes.
seconds() {
    t0=$(date +%s.%N)
    "$@" > /dev/null
    t1=$(date +%s.%N)
    echo "$t0 $t1" | awk '{ print $2 - $1 }'
}
# Seconds one run of the bare parser takes, from four back to back.
bareSeconds() {
    t0=$(date +%s.%N)
    for k in 1 2 3 4; do
        "$bare" "$file" > /dev/null
    done
    t1=$(date +%s.%N)
    echo "$t0 $t1" | awk '{ print ($2 - $1) / 4 }'
}
# The smaller of two numbers.
least() { echo "$1 $2" | awk '{ print ($1 < $2 ? $1 : $2) }'; }

cat "$file" > /dev/null # both read it from the page cache
# Runs taken in turns, so that a change in the machine's speed (a shared
# machine's neighbours) falls on both; the fastest of each counts.
rounds=${TEMPIX_BENCH_ROUNDS:-15}
parse=1e9
replay=1e9
i=0
while [ "$i" -lt "$rounds" ]; do
    parse=$(least "$(bareSeconds)" "$parse")
    replay=$(least "$(seconds "$tempixd" -NoReg --replay "$file" --speed max --dry-run \
        --start-time 2024-01-01T00:00Z --json)" "$replay")
    i=$((i + 1))
done
echo "bare parser:      $parse s"
echo "tempixd replay:   $replay s"
echo "ratio:            $(echo "$replay $parse" | awk '{ printf "%.1f", $1 / $2 }')"
