#!/usr/bin/env bash
# Keeps every output of tempixd over every recording, so that a change that
# should change no behaviour can be shown to leave them byte for byte the
# same: run it on the build before and on the build after, then compare.
#
# Usage:
#   tools/compare-outputs.sh [--no-year] [--year-robust] [-j N] BUILD_DIR OUT_DIR
#   tools/compare-outputs.sh --compare DIR_A DIR_B
#
# The first form replays, through BUILD_DIR/src/tempixd (or $TEMPIXD), every
# recording in samples/ and tests/data/ and the simulated year of the
# benchmarks (made once by bench/replay-year.sh, kept in $TEMPIX_BENCH_DIR
# as there), always on virtual time (--speed max, --dry-run) from a fixed
# --start-time. Each recording runs with the readable output and with
# --json, each of these plain and with --robust, --every-poll, --verbose,
# --refuse-set, a -PSet log, --robust --every-poll and --robust with a log.
# OUT_DIR (new or empty) gets, for each recording a folder, and in it for
# each run FORMAT.VARIANT.out (standard output), .err (standard error),
# .status (the exit status) and .log (the log file, for the log variants);
# beside them commands.txt (every run's options) and inputs.sha256 (the
# recordings replayed).
#   --no-year      leave the year out (it takes about 3 minutes, most of it
#                  the two runs with a log, and 1.2 GB)
#   --year-robust  also run the year with --robust (over 10 minutes a run)
#   -j N           runs side by side (default 4)
#
# The second form says which files differ between two such folders, or are
# in one only, with the first differing line of each, and exits 1 when any
# do, 0 when all are the same.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/replay-env.sh
. "$root/tools/replay-env.sh"

usage() {
    sed -n 's|^#   \(tools/compare-outputs\.sh\)|usage: \1|p' "$0" >&2
    exit 2
}

# The first line where two files differ, from each, cut to 200 characters.
show_first_difference() {
    local a=$1 b=$2 line
    line=$( (cmp "$a" "$b" 2> /dev/null || true) | sed -n 's/.* line \([0-9]*\)$/\1/p')
    if [ -z "$line" ]; then
        echo "    one is a prefix of the other ($(wc -c < "$a") and $(wc -c < "$b") bytes)"
        return
    fi
    echo "    line $line:"
    echo "      < $(sed -n "${line}{p;q}" "$a" | cut -c1-200)"
    echo "      > $(sed -n "${line}{p;q}" "$b" | cut -c1-200)"
}

compare_dirs() {
    local a=$1 b=$2 f differ=0 same=0
    for d in "$a" "$b"; do
        if [ ! -f "$d/commands.txt" ]; then
            echo "compare-outputs.sh: $d is not a folder this script wrote (no commands.txt)" >&2
            exit 2
        fi
    done
    while IFS= read -r f; do
        if [ ! -f "$a/$f" ]; then
            echo "only in $b: $f"
            differ=$((differ + 1))
        elif [ ! -f "$b/$f" ]; then
            echo "only in $a: $f"
            differ=$((differ + 1))
        elif cmp -s "$a/$f" "$b/$f"; then
            same=$((same + 1))
        else
            echo "differs: $f"
            show_first_difference "$a/$f" "$b/$f"
            differ=$((differ + 1))
        fi
    done < <({ (cd "$a" && find . -type f) && (cd "$b" && find . -type f); } | sed 's|^\./||' | LC_ALL=C sort -u)
    echo "$same files the same, $differ differ or are in one folder only"
    [ "$differ" -eq 0 ]
}

if [ "${1:-}" = --compare ]; then
    [ $# -eq 3 ] || usage
    compare_dirs "$2" "$3"
    exit
fi

year=1
yearRobust=0
jobs=4
while [ $# -gt 0 ]; do
    case $1 in
    --no-year) year=0 ;;
    --year-robust) yearRobust=1 ;;
    -j)
        [ $# -ge 2 ] || usage
        jobs=$2
        shift
        ;;
    -*) usage ;;
    *) break ;;
    esac
    shift
done
[ $# -eq 2 ] || usage
case $jobs in '' | *[!0-9]* | 0) echo "compare-outputs.sh: -j wants a number from 1, not \"$jobs\"" >&2; exit 2 ;; esac
build=$1
case $build in /*) ;; *) build="$PWD/$build" ;; esac
out=$2
tempixd=$(tempix_find_tempixd "$build")

if [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then
    echo "compare-outputs.sh: $out is not empty; name a new or empty folder" >&2
    exit 2
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The recordings, a line each: NAME, PATH and how commands.txt names it
# (from the repository root, the year by its file name alone), tab apart,
# the year last.
tab=$'\t'
list=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$list" "$work"' EXIT
while IFS= read -r f; do
    printf '%s\t%s\t%s\n' "$(basename "$f" .mfs)" "$f" "${f#"$root"/}"
done < <(tempix_recordings "$root") > "$list"
if [ "$year" = 1 ]; then
    benchDir=${TEMPIX_BENCH_DIR:-"${TMPDIR:-/tmp}/tempix-bench"}
    echo "making or reusing the year of bench/replay-year.sh in $benchDir"
    TEMPIX_BENCH_DIR=$benchDir TEMPIXD=$tempixd "$root/bench/replay-year.sh" "$build" > /dev/null
    printf '%s\t%s\t%s\n' year-2024 "$benchDir/year-2024.mfs" year-2024.mfs >> "$list"
fi

# The runs, a line each: NAME PATH SHOWN START FORMAT VARIANT, tab apart.
variants="plain robust every-poll verbose refuse-set log robust-every-poll robust-log"
jobsFile="$work/jobs"
while IFS=$tab read -r name path shown; do
    start=$(tempix_start_time "$path")
    for format in text json; do
        for variant in $variants; do
            case $name:$variant in
            year-2024:robust*) [ "$yearRobust" = 1 ] || continue ;;
            esac
            printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$path" "$shown" "$start" "$format" "$variant"
        done
    done
done < "$list" > "$jobsFile"

# The options of a run, one a line.
run_options() {
    local path=$1 start=$2 format=$3 variant=$4
    printf '%s\n' -NoReg --replay "$path" --speed max --dry-run --start-time "$start"
    if [ "$format" = json ]; then
        echo --json
    fi
    case $variant in
    plain) ;;
    robust) echo --robust ;;
    every-poll) echo --every-poll ;;
    verbose) echo --verbose ;;
    refuse-set) echo --refuse-set ;;
    log) echo "-PSet,1,28,0,run.log," ;;
    robust-every-poll) printf '%s\n' --robust --every-poll ;;
    robust-log) printf '%s\n' --robust "-PSet,1,28,0,run.log," ;;
    esac
}

# One run, given as a line of the runs: its outputs go to
# OUT_DIR/NAME/FORMAT.VARIANT.*. The log is written in the run's own folder
# under a relative name, so that no path that differs between two runs of
# the script reaches an output.
run_one() {
    local name path shown start format variant base dir status
    local -a options
    IFS=$'\t' read -r name path shown start format variant <<< "$1"
    mapfile -t options < <(run_options "$path" "$start" "$format" "$variant")
    base="$out/$name/$format.$variant"
    dir="$work/$name.$format.$variant"
    mkdir -p "$out/$name"
    status=$(tempix_replay "$tempixd" "$dir" "$base.out" "$base.err" "${options[@]}")
    echo "$status" > "$base.status"
    if [ -f "$dir/run.log" ]; then
        mv "$dir/run.log" "$base.log"
    fi
    rm -rf "$dir"
    if [ "$status" != 0 ]; then
        echo "compare-outputs.sh: $name $format $variant exited with $status (see $base.err)" >&2
    fi
}
export -f run_one run_options tempix_replay
export out work tempixd

while IFS=$tab read -r name path shown start format variant; do
    echo "$name/$format.$variant: tempixd $(run_options "$shown" "$start" "$format" "$variant" | tr '\n' ' ')"
done < "$jobsFile" | sed 's/ $//' > "$out/commands.txt"
while IFS=$tab read -r name path shown; do
    printf '%s  %s\n' "$(sha256sum < "$path" | cut -d' ' -f1)" "$shown"
done < "$list" > "$out/inputs.sha256"

runs=$(wc -l < "$jobsFile")
echo "running $runs replays, $jobs side by side, into $out"
# shellcheck disable=SC2016 # $1 is the run's line, for the shell xargs starts
xargs -d '\n' -n 1 -P "$jobs" bash -c 'run_one "$1"' _ < "$jobsFile"
failed=$(grep -L -x 0 "$out"/*/*.status | wc -l)
echo "$(find "$out" -type f | wc -l) files in $out"
if [ "$failed" -ne 0 ]; then
    echo "compare-outputs.sh: $failed of $runs runs exited non-zero (their .status and .err files say how)" >&2
    exit 1
fi
