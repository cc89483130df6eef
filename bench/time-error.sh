#!/bin/sh
# Measures the error of tempixd's time samples (--chrony-sock) and of its
# own clock setting against the simulator's true pulse starts, live on a
# pseudo-terminal, and prints mean and standard deviation of both.
#
# Usage: bench/time-error.sh [BUILD_DIR] [SECONDS]
#   BUILD_DIR  where tempix-sim, tempixd and sock-sink were built (default: build)
#   SECONDS    how long samples are measured (default 300); the run is about
#              three minutes longer: it starts at the next full minute, and
#              the first minute the driver accepts is closed two markers later
# Environment: SIM_ARGS     more simulator options (default: --jitter-ms 1 --seed 5)
#              DRIVER_ARGS  more tempixd options, e.g. --precise-set for the
#                           setting from the marker byte's arrival time
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
seconds=${2:-300}
sim="$build/src/tempix-sim"
tempixd="$build/src/tempixd"
sink="$build/bench/sock-sink"
name=time-error.sh
. "$root/bench/live-pty.sh"
live_need "$sim" "$tempixd" "$sink"
live_dir time-error

"$sink" "$dir/tempix.sock" >"$dir/sink.out" &
pids="$pids $!"
# Ten seconds before a full minute: the driver polls by the first marker,
# and the minute after it is the first one it can accept.
while [ "$(date +%S)" != 50 ]; do sleep 0.2; done
# shellcheck disable=SC2086
live_sim_pty --start now --seconds $((seconds + 135)) --truth "$dir/truth.txt" ${SIM_ARGS:---jitter-ms 1 --seed 5}
# shellcheck disable=SC2086
live_driver "$dir/tempixd.out" --chrony-sock "$dir/tempix.sock" --json --verbose ${DRIVER_ARGS:-}
echo "running $((seconds + 135)) s on $slave ..."
live_stop 1

# A sample says: at system time ts the true time was ts + offset. By the
# simulator's truth the pulse of true second sec began at system time
# truth[sec], so the true offset was sec - truth[sec]; the error is the
# sample's offset less that (positive: the sample would set the clock
# ahead). The sample's second is its true time to the nearest second.
awk '
FNR == NR { if ($1 == "TRUTH") truth[int($3 / 1e9 + 0.5)] = $3; next }
$1 == "SOCK" {
    ts = $2 + $3 / 1e6
    sec = int(ts + $4 + 0.5)
    if (!(sec in truth)) next
    e = ($4 - (sec - truth[sec] / 1e9)) * 1000
    n++; s += e; ss += e * e
    if (n == 1 || e < lo) lo = e
    if (n == 1 || e > hi) hi = e
}
END {
    if (n == 0) { print "samples: none"; exit 1 }
    m = s / n; sd = n > 1 ? sqrt((ss - n * m * m) / (n - 1)) : 0
    printf "samples (chrony SOCK): %d, error mean %+.3f ms, standard deviation %.3f ms, range %+.3f to %+.3f ms\n", n, m, sd, lo, hi
}' "$dir/truth.txt" "$dir/sink.out"

# The driver's own setting: where it puts the clock against the true time.
# At system time SetAtNs it set the clock to SetNs; the true time then was
# SetAtNs plus the offset of the simulator's truth from the system clock
# (sec - truth[sec] of the second it was made in).
awk '
FNR == NR { if ($1 == "TRUTH") truth[int($3 / 1e9 + 0.5)] = $3; next }
/"SetError"/ {
    match($0, /"SetNs":[-0-9]+/); set = substr($0, RSTART + 8, RLENGTH - 8)
    match($0, /"SetAtNs":[-0-9]+/); at = substr($0, RSTART + 10, RLENGTH - 10)
    sec = int(at / 1e9)
    if (!(sec in truth)) next
    e = (set - at - (sec * 1e9 - truth[sec])) / 1e6
    n++; s += e; ss += e * e
    if (n == 1 || e < lo) lo = e
    if (n == 1 || e > hi) hi = e
    if (e > worst) worst = e
    if (-e > worst) worst = -e
}
END {
    if (n == 0) { print "settings: none"; exit 0 }
    m = s / n; sd = n > 1 ? sqrt((ss - n * m * m) / (n - 1)) : 0
    printf "clock settings: %d, error mean %+.1f ms, standard deviation %.1f ms, range %+.1f to %+.1f ms, largest %.1f ms\n", n, m, sd, lo, hi, worst
}' "$dir/truth.txt" "$dir/tempixd.out"
