# Shared by the live benchmarks (sourced): a run folder cleaned up at the
# end, and tempix-sim on a pseudo-terminal made COM1 of a settings file.
# The sourcing script sets name (for messages) first.

# Stops with a message unless every program given is there.
live_need() {
    for prog in "$@"; do
        if [ ! -x "$prog" ]; then
            echo "$name: $prog not found or not executable" >&2
            exit 1
        fi
    done
}

# A private folder in $dir; the processes in $pids are ended at the exit
# and the folder removed (kept with KEEP set).
live_dir() {
    dir=$(mktemp -d "${TMPDIR:-/tmp}/tempix-$1.XXXXXX")
    chmod 700 "$dir"
    pids=""
    trap live_cleanup EXIT INT TERM
}
live_cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "${KEEP:-}" ]; then echo "kept $dir"; else rm -rf "$dir"; fi
}

# Starts "$sim" --pty with the arguments given (its pid in $simpid), waits
# for its terminal ($slave) and writes $dir/registry.reg with it as COM1.
live_sim_pty() {
    "$sim" --pty "$@" >"$dir/sim.out" 2>"$dir/sim.err" &
    simpid=$!
    pids="$pids $simpid"
    slave=""
    for _ in $(seq 100); do
        slave=$(sed -n 's/^PTY //p' "$dir/sim.out")
        [ -n "$slave" ] && break
        sleep 0.05
    done
    [ -n "$slave" ] || { echo "$name: the simulator gave no terminal" >&2; exit 1; }
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Ports]\r\n"COM1"="%s"\r\n' "$slave" \
        >"$dir/registry.reg"
}

# Starts "$tempixd" on the simulator's terminal (COM1 of $dir/registry.reg)
# with the options given, its output to $1 and its errors to
# $dir/tempixd.err (its pid in $dpid).
live_driver() {
    out=$1
    shift
    XDG_RUNTIME_DIR=$dir "$tempixd" -NoReg -PSet,1,28, --registry "$dir/registry.reg" "$@" >"$out" \
        2>"$dir/tempixd.err" &
    dpid=$!
    pids="$pids $dpid"
}

# Waits for the simulator to end, gives the driver $1 seconds for the last
# bytes and ends it.
live_stop() {
    wait "$simpid" || true
    sleep "$1"
    kill "$dpid" 2>/dev/null || true
    wait "$dpid" 2>/dev/null || true
}
