#!/usr/bin/env bash
# The Win32 platform layer under Wine, for tools/run-tests-windows.sh (which
# sets up WINEPREFIX, WINE and the wineserver): the registry and a
# "wine regedit /E" export read by the text store, the mutex "Tempix"
# between two processes, and the serial port with COM1 mapped to the
# pseudo-terminal of the Linux build's simulated receiver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
linux_build=${LINUX_BUILD_DIR:-"$root/build"}
work="$build/windows-checks"
rm -rf "$work"
mkdir -p "$work"
failed=0
pass() { echo "ok: $*"; }
fail() {
    echo "FAILED: $*"
    failed=1
}

# The registry: the backends' own tests save the settings under
# HKLM\SOFTWARE\Valdorn\Tempix; regedit exports the key (UTF-16LE, version
# 5.00), and the text store reads back what the system registry holds.
(cd "$build" && "$WINE" tests/test_win32.exe --gtest_brief=1 --gtest_filter='Win32RegistryTest.Settings*') \
    >"$work/save.log" 2>&1 || fail "saving to the system registry: $(tail -n 5 "$work/save.log")"
"$WINE" regedit /E 'Z:'"${work//\//\\}"'\export.reg' 'HKEY_LOCAL_MACHINE\SOFTWARE\Valdorn\Tempix' >/dev/null 2>&1 || true
if [ -s "$work/export.reg" ] && (cd "$build" && TEMPIX_REGEDIT_EXPORT="$work/export.reg" "$WINE" tests/test_win32.exe \
    --gtest_brief=1 --gtest_filter='Win32RegistryTest.ARegeditExport*') >"$work/export.log" 2>&1 &&
    ! grep -q SKIPPED "$work/export.log"; then
    pass "a regedit export of the system registry reads in the text store as the same values"
else
    fail "regedit export read by the text store: $(tail -n 8 "$work/export.log" 2>/dev/null)"
fi

# The mutex: a driver that waits without a port holds it; a second one
# says so and ends with 255.
"$WINE" "$build/src/tempixd.exe" -NoReg >"$work/first.out" 2>"$work/first.err" &
first=$!
sleep 3
status=0
"$WINE" "$build/src/tempixd.exe" -NoReg >"$work/second.out" 2>"$work/second.err" || status=$?
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
if [ "$status" = 255 ] && grep -q "Orvik Skyvane already running" "$work/second.err"; then
    pass "a second tempixd.exe finds the mutex \"Tempix\" held and ends with 255"
else
    fail "second instance: exit $status, $(cat "$work/second.err")"
fi

# The serial port: the simulated receiver on a pseudo-terminal at the real
# pace, COM1 mapped to it through the registry (Wine replaces a dosdevices
# link at start), and tempixd.exe reading and decoding a minute from it.
sim="$linux_build/src/tempix-sim"
if [ ! -x "$sim" ]; then
    echo "skipped: the serial port check needs the Linux build's tempix-sim ($sim)"
else
    "$sim" --start 2024-06-01T10:00:50Z --seconds 80 --pty >"$work/sim.out" 2>"$work/sim.err" &
    simpid=$!
    for _ in $(seq 50); do
        grep -q '^PTY ' "$work/sim.out" && break
        sleep 0.1
    done
    pty=$(sed -n 's/^PTY //p' "$work/sim.out")
    ln -sf "$pty" "$work/com1"
    "$WINE" reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$work/com1" /f >/dev/null 2>&1
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wineserver -p 2>/dev/null || true
    timeout 95 "$WINE" "$build/src/tempixd.exe" -NoReg -PSet,1,28,0,,1,0 --dry-run \
        --start-time 2024-06-01T10:00:53Z --json >"$work/port.json" 2>"$work/port.err" || true
    kill "$simpid" 2>/dev/null || true
    wait "$simpid" 2>/dev/null || true
    "$WINE" reg delete 'HKLM\Software\Wine\Ports' /v COM1 /f >/dev/null 2>&1 || true
    if grep -q '"Quality":43.*"UtcTime":"2024-06-01T10:02"' "$work/port.json"; then
        pass "bytes from the simulated receiver arrive through COM1 and decode as the minute 10:02 UTC (the first whole frame, which names the minute after it)"
    else
        fail "serial port: $(cat "$work/port.json" "$work/port.err" | head -n 10)"
    fi
    # What Wine reads back of 28 baud on a pseudo-terminal (38400), said
    # by tempixd.exe.
    grep -h "reports" "$work/port.err" || true
fi
exit "$failed"
