#!/bin/sh
# The systemd units as installed: systemd-analyze verify passes on them (it
# needs no running systemd), they carry the rights and protections they
# should, and a broken unit does fail the same check.
# Usage: check-unit.sh BUILD_DIR
set -eu
. "$(dirname "$0")/install-units.sh"
fail=0
for unit in tempixd tempixd-setclock; do
    file="$units/$unit.service"
    [ -f "$file" ] || { echo "not installed: $file"; exit 1; }
    grep -q "^ExecStart=$dir/usr/bin/tempixd" "$file" || { echo "$unit: ExecStart does not name the installed tempixd"; fail=1; }
    # Both run as the system user tempix, whose default settings file would
    # be in a home folder: the unit names the one in its state folder.
    for line in Type=notify Restart=on-failure StateDirectory=tempix LogsDirectory=tempix ProtectSystem=strict \
        ProtectHome=yes PrivateTmp=yes NoNewPrivileges=yes User=tempix Group=tempix SupplementaryGroups=dialout \
        UMask=0027 PrivateNetwork=yes RestrictAddressFamilies=AF_UNIX DevicePolicy=closed \
        'DeviceAllow=char-ttyS rw' 'DeviceAllow=char-ttyUSB rw' SystemCallArchitectures=native; do
        grep -qx "$line" "$file" || { echo "$unit: no $line"; fail=1; }
    done
    grep -q '^Environment=.*TEMPIX_REGISTRY=/var/lib/tempix/registry.reg' "$file" || { echo "$unit: no settings file in /var/lib/tempix"; fail=1; }
done
# Feeding chronyd needs no right at all; setting the clock just CAP_SYS_TIME,
# which a user other than root only has when it is ambient, and the clock
# system calls.
feed=$units/tempixd.service
setclock=$units/tempixd-setclock.service
grep -qx "CapabilityBoundingSet=" "$feed" || { echo "tempixd: capabilities not empty"; fail=1; }
grep -qx "ProtectClock=yes" "$feed" || { echo "tempixd: the clock is not protected"; fail=1; }
grep -q -- "--chrony-sock /run/chrony.tempix.sock" "$feed" || { echo "tempixd: no --chrony-sock"; fail=1; }
for line in CapabilityBoundingSet=CAP_SYS_TIME AmbientCapabilities=CAP_SYS_TIME SystemCallFilter=@clock; do
    grep -qx "$line" "$setclock" || { echo "tempixd-setclock: no $line"; fail=1; }
done
# A machine without a time service gets the setting from the marker's arrival.
grep -q "^ExecStart=.*/tempixd --precise-set" "$setclock" || { echo "tempixd-setclock: not --precise-set"; fail=1; }
grep -q "^ProtectClock=yes" "$setclock" && { echo "tempixd-setclock: ProtectClock takes the clock away"; fail=1; }
# Two programs setting the clock fight: the clock-setting unit stops the
# time services.
for other in chrony.service ntpsec.service systemd-timesyncd.service; do
    grep "^Conflicts=" "$setclock" | grep -qw "$other" || { echo "tempixd-setclock: does not conflict with $other"; fail=1; }
done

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
