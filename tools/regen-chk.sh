#!/usr/bin/env bash
# The expected outputs of the recordings: beside every recording NAME.mfs in
# samples/ and tests/data/, NAME.json.chk holds what `tempixd --json` prints
# for it and NAME.robust.json.chk what `tempixd --json --robust` prints, on
# virtual time from a fixed start (see tools/replay-env.sh). A test compares
# them, so that a change in any output shows as a diff in review. The
# snapshot of the main window's fixed texts (tests/core/data/fixed-texts.txt,
# compared by test_core) is written with them.
#
# Usage:
#   tools/regen-chk.sh BUILD_DIR
#       writes every .chk anew from BUILD_DIR/src/tempixd (or $TEMPIXD),
#       removes a .chk whose recording is gone, and writes the fixed texts'
#       snapshot through BUILD_DIR/tests/test_core
#   tools/regen-chk.sh --check BUILD_DIR [RECORDING...]
#       compares the outputs of the recordings given (default: all) with
#       their .chk, prints the differences, and exits 1 when there are any
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/replay-env.sh
. "$root/tools/replay-env.sh"

usage() {
    sed -n 's|^#   \(tools/regen-chk\.sh\)|usage: \1|p' "$0" >&2
    exit 2
}

check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
[ $# -ge 1 ] || usage
build=$1
shift
case $build in /*) ;; *) build="$PWD/$build" ;; esac
[ "$check" = 1 ] || [ $# -eq 0 ] || usage
tempixd=$(tempix_find_tempixd "$build")

recordings=()
if [ $# -gt 0 ]; then
    for f in "$@"; do
        case $f in /*) ;; *) f="$PWD/$f" ;; esac
        recordings+=("$f")
    done
else
    mapfile -t recordings < <(tempix_recordings "$root")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Replays RECORDING with the options given into OUT; fails, saying why, when
# tempixd fails or writes to standard error (an expected output is made
# only from a run that went well).
produce() {
    local recording=$1 out=$2 start status
    shift 2
    start=$(tempix_start_time "$recording")
    status=$(tempix_replay "$tempixd" "$work/run" "$out" "$work/err" -NoReg --replay "$recording" \
        --speed max --dry-run --start-time "$start" "$@")
    if [ "$status" != 0 ] || [ -s "$work/err" ]; then
        echo "tempixd $* on ${recording#"$root"/} exited with $status, and wrote to standard error:" >&2
        cat "$work/err" >&2
        return 1
    fi
}

differ=0
for recording in "${recordings[@]}"; do
    if [ ! -f "$recording" ]; then
        echo "regen-chk.sh: no recording $recording" >&2
        exit 2
    fi
    base=${recording%.mfs}
    for kind in json robust.json; do
        options=(--json)
        if [ "$kind" = robust.json ]; then
            options+=(--robust)
        fi
        chk="$base.$kind.chk"
        shown=${chk#"$root"/}
        if [ "$check" = 0 ]; then
            produce "$recording" "$chk.new" "${options[@]}"
            mv "$chk.new" "$chk"
            echo "wrote $shown ($(wc -l < "$chk") lines)"
        elif [ ! -f "$chk" ]; then
            echo "$shown is missing: make it with tools/regen-chk.sh BUILD_DIR" >&2
            differ=1
        else
            produce "$recording" "$work/out" "${options[@]}"
            if ! cmp -s "$chk" "$work/out"; then
                echo "tempixd ${options[*]} on ${recording#"$root"/} differs from $shown" \
                    "(- expected, + now; the first 200 lines of the diff):"
                diff -u --label "$shown" --label "now" "$chk" "$work/out" | head -n 200 || true
                echo "If the change is meant, run tools/regen-chk.sh BUILD_DIR and review the .chk diff."
                differ=1
            fi
        fi
    done
done

if [ "$check" = 0 ]; then
    # A .chk whose recording is gone would never be looked at again.
    for chk in "$root"/samples/*.chk "$root"/tests/data/*.chk; do
        [ -e "$chk" ] || continue
        base=${chk%.chk}
        base=${base%.json}
        base=${base%.robust}
        if [ ! -f "$base.mfs" ]; then
            rm "$chk"
            echo "removed ${chk#"$root"/}: its recording is gone"
        fi
    done
    testCore="$build/tests/test_core"
    if [ ! -x "$testCore" ]; then
        echo "regen-chk.sh: $testCore not found: build the tests to write the fixed texts' snapshot" >&2
        exit 1
    fi
    TEMPIX_REGEN=1 "$testCore" --gtest_filter=MainWindow.FixedTextsMatchTheSnapshot > "$work/core.txt" ||
        { cat "$work/core.txt" >&2; exit 1; }
    echo "wrote tests/core/data/fixed-texts.txt ($(wc -l < "$root/tests/core/data/fixed-texts.txt") lines)"
fi
exit "$differ"
