#!/bin/sh
# The systemd units as installed: systemd-analyze verify passes on them (it
# needs no running systemd), they carry the rights and protections they
# should, and a broken unit does fail the same check.
# Usage: check-unit.sh BUILD_DIR
set -eu
build=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/tempix-unit.XXXXXX")
trap 'rm -rf "$dir"' EXIT
if ! command -v systemd-analyze >/dev/null; then
    echo "systemd-analyze is missing (apt-get install systemd)" >&2
    exit 1
fi
cmake --install "$build" --prefix "$dir/usr" >/dev/null
units="$dir/usr/lib/systemd/system"
fail=0
for unit in tempixd tempixd-setclock; do
    file="$units/$unit.service"
    [ -f "$file" ] || { echo "not installed: $file"; exit 1; }
    grep -q "^ExecStart=$dir/usr/bin/tempixd" "$file" || { echo "$unit: ExecStart does not name the installed tempixd"; fail=1; }
    for line in Type=notify Restart=on-failure StateDirectory=tempix LogsDirectory=tempix ProtectSystem=strict \
        ProtectHome=yes PrivateTmp=yes NoNewPrivileges=yes SupplementaryGroups=dialout; do
        grep -qx "$line" "$file" || { echo "$unit: no $line"; fail=1; }
    done
done
# Feeding chronyd needs no right at all; setting the clock just CAP_SYS_TIME.
grep -qx "CapabilityBoundingSet=" "$units/tempixd.service" || { echo "tempixd: capabilities not empty"; fail=1; }
grep -q -- "--chrony-sock /run/chrony.tempix.sock" "$units/tempixd.service" || { echo "tempixd: no --chrony-sock"; fail=1; }
grep -qx "CapabilityBoundingSet=CAP_SYS_TIME" "$units/tempixd-setclock.service" || { echo "tempixd-setclock: not CAP_SYS_TIME"; fail=1; }

# Documentation=man:tempixd(8) is checked too, against the installed page.
if ! MANPATH="$dir/usr/share/man" systemd-analyze verify "$units/tempixd.service" "$units/tempixd-setclock.service"; then
    echo "systemd-analyze verify failed"
    fail=1
fi
sed "s|^ExecStart=$dir/usr/bin/tempixd|ExecStart=$dir/usr/bin/no-such-tempixd|" "$units/tempixd.service" >"$dir/broken.service"
if MANPATH="$dir/usr/share/man" systemd-analyze verify "$dir/broken.service" >/dev/null 2>&1; then
    echo "systemd-analyze verify passed a broken unit: the check proves nothing here"
    fail=1
fi
exit $fail
