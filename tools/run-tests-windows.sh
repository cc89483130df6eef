#!/usr/bin/env bash
# Runs the Windows build of BUILD_DIR (tools/build-windows.sh) under Wine:
# every test program of the core, the replay of every recording by
# tempixd.exe against the expected outputs beside it (and against the text
# output of the Linux tempixd when LINUX_BUILD_DIR, default build, has one),
# the Win32 platform checks of tools/windows-checks.sh, and the windows of
# tempix.exe (tools/run-tests-windows-gui.sh, in a prefix of their own).
# The prefix is BUILD_DIR/wine-prefix, served by one long-lived wineserver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-windows}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
linux_build=${LINUX_BUILD_DIR:-"$root/build"}

export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# Debian 12 names the 64-bit loader wine64 (/usr/bin/wine picks it when
# there is no 32-bit one).
WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINE
mkdir -p "$WINEPREFIX"
# One server for every run below (a later start then takes milliseconds);
# none is left behind.
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
if [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
    # (It complains of the 32-bit part that Debian's wine64 lacks.)
    "$WINE" wineboot -i >/dev/null 2>&1 || true
    [ -d "$WINEPREFIX/drive_c/windows" ] || { echo "wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
fi
# The zone the Linux tests run in: Wine takes the Windows zone from it.
export TZ=Europe/London

failed=0
total=0
# Tests that depend on a fact of Linux, not of the driver: /dev/full as the
# file that takes no byte, and the tz database's zone name "GMT" where
# Windows says "GMT Standard Time".
linux_facts="LogRecords.AFailingWriteTravelsToTheCallerAndTheLogStaysOn"
linux_facts+=":EditPreferences.ALogRecordThatFailsIsReportedAndTheChangeStillCompletes"
linux_facts+=":MainLog.FailingLogIsReportedOnceSwitchedOffAndPollingGoesOn"
linux_facts+=":EditPreferences.LogRecordsOfAChangeOfLogFileAndPortByteForByte"
echo "== test programs under Wine =="
while read -r t; do
    [ -n "$t" ] || continue
    log="$build/tests/$t.log"
    status=0
    (cd "$build" && timeout 600 "$WINE" "tests/$t.exe" --gtest_brief=1 --gtest_filter="-$linux_facts" >"$log" 2>&1) ||
        status=$?
    passed=$(tr -d '\r' <"$log" | sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p')
    total=$((total + ${passed:-0}))
    if [ "$status" != 0 ]; then
        echo "$t: FAILED (exit $status)"
        grep -E "Failure|FAILED" "$log" | head -n 20
        failed=1
    else
        echo "$t: ${passed:-0} tests passed"
    fi
done <"$build/windows-tests.txt"
echo "test programs: $total tests passed"

echo "== tempixd.exe --replay against the expected outputs =="
wrapper="$build/tempixd-wine"
printf '#!/bin/sh\nexec env WINEPREFIX="%s" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "%s" "%s" "$@"\n' \
    "$WINEPREFIX" "$WINE" "$build/src/tempixd.exe" >"$wrapper"
chmod +x "$wrapper"
if TEMPIXD="$wrapper" "$root/tools/regen-chk.sh" --check "$build"; then
    echo "replay: every recording gives its expected JSON output byte for byte"
else
    failed=1
fi
if [ -x "$linux_build/src/tempixd" ]; then
    # shellcheck source=tools/replay-env.sh
    . "$root/tools/replay-env.sh"
    work=$(mktemp -d)
    while read -r recording; do
        start=$(tempix_start_time "$recording")
        for exe in "$linux_build/src/tempixd" "$wrapper"; do
            tempix_replay "$exe" "$work/run" "$work/$(basename "$exe").txt" "$work/err" -NoReg --replay "$recording" \
                --speed max --dry-run --start-time "$start" >/dev/null
        done
        if cmp -s "$work/tempixd.txt" "$work/tempixd-wine.txt"; then
            echo "text output of ${recording#"$root"/}: the same as the Linux tempixd"
        else
            echo "text output of ${recording#"$root"/} differs from the Linux tempixd:"
            diff "$work/tempixd.txt" "$work/tempixd-wine.txt" | head -n 20
            failed=1
        fi
    done < <(tempix_recordings "$root")
    rm -rf "$work"
fi

echo "== Win32 platform under Wine =="
"$root/tools/windows-checks.sh" "$build" || failed=1

echo "== tempix.exe's windows under Wine, on Xvfb with openbox and trayer =="
"$root/tools/run-tests-windows-gui.sh" "$build" || failed=1
exit "$failed"
