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

# setup.exe end to end, started from another folder so that only the
# tempix.inf beside it can be the one installed: its message boxes on a
# virtual display answered with Return (OK), the system's INF installer
# copying the release into the prefix's program-files folder.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    display=:$((90 + RANDOM % 500))
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    programs="$WINEPREFIX/drive_c/Program Files/Tempix"
    rm -rf "$programs"
    "$WINE" reg delete 'HKLM\SOFTWARE\Valdorn' /v TEMPIX_InstPath /f >/dev/null 2>&1 || true
    mkdir -p "$work/elsewhere"
    # Wine's desktop takes the display of the first window program a
    # server runs: a fresh server, so that it is this one.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wineserver -p 2>/dev/null || true
    (cd "$work/elsewhere" && DISPLAY=$display timeout 120 "$WINE" "$build/release/setup.exe") >"$work/setup.out" 2>&1 &
    setup=$!
    boxes=0
    while kill -0 "$setup" 2>/dev/null; do
        if window=$(DISPLAY=$display xdotool search --name "^Tempix Setup$" 2>/dev/null | head -n 1) && [ -n "$window" ]; then
            DISPLAY=$display xdotool windowfocus --sync "$window" key Return 2>/dev/null && boxes=$((boxes + 1))
            sleep 0.5
        fi
        sleep 0.3
    done
    status=0
    wait "$setup" || status=$?
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    instpath=$("$WINE" reg query 'HKLM\SOFTWARE\Valdorn' /v TEMPIX_InstPath 2>/dev/null | tr -d '\r' |
        sed -n 's/.*REG_SZ *//p')
    if [ "$status" = 0 ] && [ -f "$programs/tempixd.exe" ] && [ -f "$programs/HTML/index.htm" ] &&
        [ "$instpath" = 'C:\Program Files\Tempix' ]; then
        pass "setup.exe (its boxes answered with Return, $boxes times) installed through tempix.inf into C:\Program Files\Tempix, TEMPIX_InstPath = $instpath"
    else
        fail "setup.exe: exit $status, $boxes boxes, TEMPIX_InstPath \"$instpath\", installed: $(ls "$programs" 2>&1)"
    fi
else
    echo "skipped: setup.exe end to end needs Xvfb and xdotool"
fi
exit "$failed"
