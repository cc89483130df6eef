#!/bin/sh
# Compares fast replay with the floor a replay cannot go below: a bare
# parser of the same file (bench/BareParse.cpp). Both read the one-year
# recording of replay-year.sh; each runs three times and the fastest run of
# each counts, so a passing disturbance of the machine weighs little.
#
# Usage: bench/replay-ratio.sh [BUILD_DIR]
#   BUILD_DIR  where tempix-sim, tempixd and bench/bare-parse were built
#              (default: build); a Release build is what the figures mean
# Environment: as for replay-year.sh (TEMPIX_BENCH_DIR, TEMPIXD, TEMPIX_SIM)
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

# Seconds of the fastest of three runs of a command.
fastest() {
    best=""
    for _ in 1 2 3; do
        t0=$(date +%s.%N)
        "$@" > /dev/null
        t1=$(date +%s.%N)
        best=$(echo "$t0 $t1 ${best:-1e9}" | awk '{ d = $2 - $1; print (d < $3 ? d : $3) }')
    done
    echo "$best"
}

cat "$file" > /dev/null # both read it from the page cache
parse=$(fastest "$bare" "$file")
replay=$(fastest "$tempixd" -NoReg --replay "$file" --speed max --dry-run --start-time 2024-01-01T00:00Z --json)
echo "bare parser:      $parse s"
echo "tempixd replay:   $replay s"
echo "ratio:            $(echo "$replay $parse" | awk '{ printf "%.1f", $1 / $2 }')"
