# Sourced by the unit checks: installs the build folder $1 under a fresh
# folder $dir (removed at the exit) and sets $units to the units' folder
# there. Needs systemd-analyze.
build=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/tempix-unit.XXXXXX")
trap 'rm -rf "$dir"' EXIT
if ! command -v systemd-analyze >/dev/null; then
    echo "systemd-analyze is missing (apt-get install systemd)" >&2
    exit 1
fi
cmake --install "$build" --prefix "$dir/usr" >/dev/null
units="$dir/usr/lib/systemd/system"
