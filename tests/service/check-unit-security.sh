#!/bin/sh
# The exposure of the installed units by systemd-analyze security
# --offline=yes (0 is safest, 10 worst): the chrony feed at most 2.5, the
# clock-setting unit at most 3.5, and both below Debian's chrony.service
# measured the same way when chrony is installed.
# Usage: check-unit-security.sh BUILD_DIR [CHRONY_UNIT]
set -eu
chrony=${2:-/lib/systemd/system/chrony.service}
. "$(dirname "$0")/install-units.sh"

# A unit's overall exposure, from systemd-analyze's last line
# ("→ Overall exposure level for tempixd.service: 0.6 SAFE 😀").
exposure() {
    systemd-analyze security --offline=yes --no-pager "$1" 2>"$dir/analyze.err" |
        sed -n 's/^.*Overall exposure level for [^:]*: \([0-9][0-9.]*\).*$/\1/p'
}
# Whether the number $1 is at most $2.
at_most() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 <= b + 0) }'
}

fail=0
chrony_score=
if [ -f "$chrony" ]; then
    chrony_score=$(exposure "$chrony")
    echo "chrony.service: $chrony_score"
fi
for pair in tempixd:2.5 tempixd-setclock:3.5; do
    unit=${pair%%:*}
    goal=${pair#*:}
    score=$(exposure "$units/$unit.service")
    if [ -z "$score" ]; then
        echo "$unit: no exposure in systemd-analyze's output"
        cat "$dir/analyze.err"
        fail=1
        continue
    fi
    echo "$unit.service: $score (at most $goal)"
    at_most "$score" "$goal" || { echo "$unit: exposure $score is over $goal"; fail=1; }
    if [ -n "$chrony_score" ] && at_most "$chrony_score" "$score"; then
        echo "$unit: exposure $score is not below chrony.service's $chrony_score"
        fail=1
    fi
done
exit $fail
