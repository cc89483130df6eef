# shellcheck shell=bash
# Shared by tools/compare-outputs.sh and tools/regen-chk.sh (sourced, not
# run): which recordings there are, the simulated clock start each is
# replayed from, and one replay through tempixd in a fixed environment, so
# that the same command gives the same bytes on any machine and in any
# folder.

# The recordings kept in the repository ROOT, one path a line, sorted.
tempix_recordings() {
    local root=$1
    (cd "$root" && LC_ALL=C ls -1 samples/*.mfs tests/data/*.mfs) | sed "s|^|$root/|"
}

# The --start-time of a recording: the start a simulated one names in its
# "* Start ..." line, or for a real one the time given here, a few minutes
# before its first marker so that the first decoded minute sets the clock.
tempix_start_time() {
    local file=$1 start
    case $(basename "$file") in
    msf-2015-08-04-london.mfs)
        echo 2015-08-03T23:20Z
        return 0
        ;;
    esac
    start=$(head -n 20 "$file" | tr -d '\r' | sed -n 's/^\* Start \([0-9T:-]*Z\),.*/\1/p' | head -n 1)
    if [ -z "$start" ]; then
        echo "no start time for $file: it names none in a \"* Start\" line, and tools/replay-env.sh gives none" >&2
        return 1
    fi
    echo "$start"
}

# Runs tempixd in the folder WORK (made empty first), with standard output
# to OUT and standard error to ERR, and prints its exit status. The
# environment is fixed: the time zone, the locale, and the settings file,
# the instance lock and the home folder inside WORK, so that runs side by
# side do not meet; every port of the settings names a device that is not
# there, so that no run touches the serial ports of the machine.
tempix_replay() {
    local tempixd=$1 work=$2 out=$3 err=$4 status n
    shift 4
    rm -rf "$work"
    mkdir -p "$work"
    {
        printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Ports]\r\n'
        for n in $(seq 1 20); do
            printf '"COM%d"="/nonexistent/tempix-no-port-%d"\r\n' "$n" "$n"
        done
    } > "$work/registry.reg"
    status=0
    (cd "$work" && env -i PATH=/usr/bin:/bin TZ=Europe/London LC_ALL=C HOME="$work" \
        XDG_RUNTIME_DIR="$work" TEMPIX_REGISTRY="$work/registry.reg" \
        "$tempixd" "$@" > "$out" 2> "$err") || status=$?
    echo "$status"
}

# The tempixd of BUILD_DIR, or $TEMPIXD when set; fails when it is not there.
tempix_find_tempixd() {
    local build=$1 tempixd
    tempixd=${TEMPIXD:-"$build/src/tempixd"}
    case $tempixd in /*) ;; *) tempixd="$PWD/$tempixd" ;; esac
    if [ ! -x "$tempixd" ]; then
        echo "$tempixd not found or not executable (build it, or set TEMPIXD)" >&2
        return 1
    fi
    echo "$tempixd"
}
