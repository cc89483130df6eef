#!/bin/sh
# Replays one simulated year (525,600 minutes) through tempixd at full speed
# and prints the values per second and the peak resident set.
#
# Usage: bench/replay-year.sh [BUILD_DIR]
#   BUILD_DIR  where tempix-sim and tempixd were built (default: build)
# Environment:
#   TEMPIX_BENCH_DIR  folder for the year's recording (default: a folder in
#                     ${TMPDIR:-/tmp}); an existing recording made with the
#                     same command is reused
#   TEMPIXD, TEMPIX_SIM  the programs, if not in BUILD_DIR/src
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
sim=${TEMPIX_SIM:-"$build/src/tempix-sim"}
tempixd=${TEMPIXD:-"$build/src/tempixd"}
dir=${TEMPIX_BENCH_DIR:-"${TMPDIR:-/tmp}/tempix-bench"}

for prog in "$sim" "$tempixd" /usr/bin/time; do
    if [ ! -x "$prog" ]; then
        echo "replay-year.sh: $prog not found or not executable" >&2
        exit 1
    fi
done

start=2024-01-01T00:00Z
minutes=525600
file="$dir/year-2024.mfs"
stamp="$dir/year-2024.cmd"
cmd="$sim --start $start --minutes $minutes --jitter-ms 0.5 --seed 1 --out $file"

mkdir -p "$dir"
# The recording depends only on the command, so it is made once.
if [ ! -f "$file" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$cmd" ]; then
    echo "making one year of recording: $file"
    t0=$(date +%s.%N)
    $cmd
    t1=$(date +%s.%N)
    printf '%s\n' "$cmd" > "$stamp"
    echo "  made in $(echo "$t0 $t1" | awk '{ printf "%.2f", $2 - $1 }') s, $(wc -c < "$file") bytes"
else
    echo "reusing $file"
fi

values=$(grep -v '^\*' "$file" | tr -cd ',' | wc -c)
report="$dir/time-v.txt"
echo "replaying $values values with tempixd --speed max --dry-run"
/usr/bin/time -v -o "$report" \
    "$tempixd" -NoReg --replay "$file" --speed max --dry-run --start-time "$start" --json > /dev/null
elapsed=$(sed -n 's/^[[:space:]]*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$report")
peak=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$report")
# Wall clock as h:mm:ss or m:ss.ss into seconds.
seconds=$(echo "$elapsed" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
echo "elapsed:          $elapsed ($seconds s)"
echo "values/second:    $(echo "$values $seconds" | awk '{ if ($2 > 0) printf "%.0f", $1 / $2; else print "n/a" }')"
echo "peak resident set: $peak kB"
