#!/bin/sh
# The time samples of tempixd --robust live: tempix-sim on a pseudo-terminal
# with noise at the real pace, tempixd --robust --chrony-sock into a test
# socket (sock-sink). Prints the share of the minutes after the first
# robust label that got at least one sample, and the samples' error
# against the simulator's true pulse starts (mean, standard deviation,
# range, how many more than 5 ms off).
#
# Usage: bench/time-error-robust.sh [BUILD_DIR] [MINUTES] [FAULT] [JITTER_MS] [SEED]
#   defaults: build, 120 minutes, 0.05 of every fault (--wrong, --lose,
#   --extra), no edge jitter, seed 3. Takes MINUTES of real time and a
#   little more.
# The full measurement, two hours each without and with 15 ms of jitter:
#   bench/time-error-robust.sh build 120 0.05 0 3
#   bench/time-error-robust.sh build 120 0.05 15 4
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
minutes=${2:-120}
fault=${3:-0.05}
jitter=${4:-0}
seed=${5:-3}
sim="$build/src/tempix-sim"
tempixd="$build/src/tempixd"
sink="$build/bench/sock-sink"
name=time-error-robust.sh
. "$root/bench/live-pty.sh"
live_need "$sim" "$tempixd" "$sink"
live_dir time-error-robust

"$sink" "$dir/tempix.sock" >"$dir/sink.out" &
pids="$pids $!"
while [ "$(date +%S)" != 50 ]; do sleep 0.2; done
live_sim_pty --start now --minutes "$minutes" --truth "$dir/truth.txt" --wrong "$fault" --lose "$fault" \
    --extra "$fault" --jitter-ms "$jitter" --seed "$seed"
live_driver "$dir/tempixd.out" --robust --chrony-sock "$dir/tempix.sock" --json --verbose
echo "running $minutes minutes on $slave (fault $fault, jitter $jitter ms, seed $seed) ..."
live_stop 2

# A sample says: at system time ts the true time was ts + offset. The pulse
# of true second sec began at system time truth[sec], so the error is the
# sample's offset less sec - truth[sec]. The minutes: from the one after
# the first robust label's to the last whole minute the simulator sent.
TZ=UTC awk '
FNR == NR {
    if ($1 != "TRUTH") next
    sec = int($3 / 1e9 + 0.5)
    if (!(sec in truth)) truth[sec] = $3
    if (lo == "" || sec < lo) lo = sec
    if (sec > hi) hi = sec
    next
}
FILENAME ~ /tempixd.out$/ {
    if (first == "" && match($0, /"RobustUtcTime":"[^"]+"/)) {
        t = substr($0, RSTART + 17, RLENGTH - 18)
        gsub(/[-T:]/, " ", t)
        first = mktime(t " 00") / 60
    }
    next
}
$1 == "SOCK" {
    ts = $2 + $3 / 1e6
    sec = int(ts + $4 + 0.5)
    if (!(sec in truth)) { unknown++; next }
    e = ($4 - (sec - truth[sec] / 1e9)) * 1000
    n++; s += e; ss += e * e
    if (n == 1 || e < emin) emin = e
    if (n == 1 || e > emax) emax = e
    if (e > 5 || e < -5) off5++
    minute[int(sec / 60)] = 1
}
END {
    if (first == "") { print "no robust label"; exit 1 }
    last = int((hi + 1) / 60) - 1
    for (m = first + 1; m <= last; m++) { after++; if (m in minute) fed++ }
    printf "minutes after the first label (%s UTC): %d, with samples: %d (%.1f %%)\n", strftime("%H:%M", first * 60), after, fed, after ? 100 * fed / after : 0
    if (n == 0) { print "samples: none"; exit 1 }
    m = s / n; sd = n > 1 ? sqrt((ss - n * m * m) / (n - 1)) : 0
    printf "samples: %d, error mean %+.3f ms, standard deviation %.3f ms, range %+.3f to %+.3f ms, %d more than 5 ms off, %d at no second sent\n", n, m, sd, emin, emax, off5, unknown
}' "$dir/truth.txt" "$dir/tempixd.out" "$dir/sink.out"
