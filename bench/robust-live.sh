#!/bin/sh
# The robust decoder live: tempix-sim on a pseudo-terminal with noise, at the
# real pace, and tempixd --robust reading it with the bytes' arrival times.
# Every robust label is checked against the simulator's truth: its marker
# must be the first character of a second 0 and name the minute that
# begins there; a label on a line of its own (a garbled marker byte) must
# come at the second it names, in the minute it names. Prints the minutes
# sent, labelled and wrong.
#
# Usage: bench/robust-live.sh [BUILD_DIR] [MINUTES] [FAULT] [JITTER_MS] [SEED]
#   defaults: build, 30 minutes, 0.05 of every fault (--wrong, --lose,
#   --extra), 15 ms of jitter, seed 1. Takes MINUTES of real time.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
minutes=${2:-30}
fault=${3:-0.05}
jitter=${4:-15}
seed=${5:-1}
sim="$build/src/tempix-sim"
tempixd="$build/src/tempixd"
name=robust-live.sh
. "$root/bench/live-pty.sh"
live_need "$sim" "$tempixd"
live_dir robust-live
live_sim_pty --start now --minutes "$minutes" --truth "$dir/truth.txt" --wrong "$fault" --lose "$fault" \
    --extra "$fault" --jitter-ms "$jitter" --seed "$seed"
# Each line of the driver with the moment it came (its stdout is line-buffered).
mkfifo "$dir/lines"
while IFS= read -r line; do printf '%s %s\n' "$(date +%s%N)" "$line"; done <"$dir/lines" >"$dir/tempixd.out" &
pids="$pids $!"
live_driver "$dir/lines" --dry-run --robust --json
echo "running $minutes minutes on $slave (fault $fault, jitter $jitter ms, seed $seed) ..."
live_stop 3
sleep 1

# The driver's n-th marker line is its n-th zero byte. The zeros of the
# truth (written at system time, the true second from the pulse start) are
# matched in order from the first that came no earlier than 5 s before the
# driver's first line minus the time its first minute took; the offset is
# taken where most lines come within 5 s after their zero was written.
awk '
FNR == NR {
    if ($1 != "TRUTH") next
    sec = int($3 / 1e9 + 0.5)
    first = !(sec in seen); seen[sec] = 1
    if (lo == "" || sec < lo) lo = sec
    if (sec > hi) hi = sec
    if ($5 + 0 == 0) { nz++; zsec[nz] = sec; zfirst[nz] = first; zat[nz] = $4 }
    next
}
{
    if (match($0, /"n":[0-9]+/) == 0) {
        # A label of its own (a garbled marker byte): the line comes at the
        # second of the byte it was given at, the minute it names began
        # that many seconds before.
        if (match($0, /"RobustUtcTime":"[^"]+"/) == 0) next
        lab1 = substr($0, RSTART + 17, RLENGTH - 18)
        match($0, /"RobustSecond":[0-9]+/)
        sec = substr($0, RSTART + 15, RLENGTH - 15) + 0
        t = int($1 / 1e9) - sec
        own++
        if (own == 1) ownfirst = t
        if (t % 60 != 0 || lab1 != strftime("%Y-%m-%dT%H:%M", t, 1)) {
            ownwrong++
            printf "wrong: a line of its own labels %s at second %d, it came at %s\n", lab1, sec, strftime("%Y-%m-%dT%H:%M:%S", int($1 / 1e9), 1)
        }
        next
    }
    n = substr($0, RSTART + 4, RLENGTH - 4) + 0
    nl++; ln[nl] = n; lt[nl] = $1
    lab[nl] = ""
    if (match($0, /"RobustUtcTime":"[^"]+"/)) lab[nl] = substr($0, RSTART + 17, RLENGTH - 18)
}
END {
    best = -1; bestk = 0
    for (k = -5; k <= 5; k++) {
        ok = 0
        for (i = 1; i <= nl; i++) {
            z = ln[i] + k
            if (z >= 1 && z <= nz && lt[i] >= zat[z] && lt[i] - zat[z] < 5e9) ok++
        }
        if (ok > best) { best = ok; bestk = k }
    }
    for (i = 1; i <= nl; i++) {
        if (lab[i] == "") continue
        labelled++
        z = ln[i] + bestk
        t = zsec[z]
        if (labelled == 1) firstsec = t
        want = strftime("%Y-%m-%dT%H:%M", t, 1)
        if (z < 1 || z > nz || t % 60 != 0 || !zfirst[z] || lab[i] != want) {
            wrong++
            printf "wrong: line %d labels %s, its marker was at %s (first of its second: %d)\n", ln[i], lab[i], strftime("%Y-%m-%dT%H:%M:%S", t, 1), zfirst[z]
        }
    }
    labelled += own
    wrong += ownwrong
    if (own && (firstsec == "" || ownfirst < firstsec)) firstsec = ownfirst
    # Every minute start of the run, its marker received or not.
    for (m = lo + (60 - lo % 60) % 60; m <= hi; m += 60) { sent++; if (labelled && m >= firstsec) after++ }
    printf "live: %d minutes sent, %d marker lines matched (%d of %d), %d labelled (%.1f %%, %d of them on lines of their own), %d wrong\n", sent, nl, best, nl, labelled, sent ? 100 * labelled / sent : 0, own, wrong
    if (labelled) printf "from the first label on: %d of %d minutes labelled (%.1f %%)\n", labelled, after, 100 * labelled / after
}' "$dir/truth.txt" "$dir/tempixd.out"
