#!/bin/sh
# The installer against large INF files and a large source file: the time
# to read an INF of 80,000 sections and one that lists 20,000 files, the
# peak resident set for a 300 MB INF and for copying a 1 GiB file.
#
# Usage: bench/inf-install.sh [BUILD_DIR]
#   BUILD_DIR  where tempix-inf-install was built (default: build)
# Environment:
#   TEMPIX_INF_INSTALL  the installer, if not BUILD_DIR/src/infinstall/tempix-inf-install
#   TMPDIR              where the scratch folder goes (about 1.3 GB while it runs)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
installer=${TEMPIX_INF_INSTALL:-"$build/src/infinstall/tempix-inf-install"}
for prog in "$installer" /usr/bin/time python3; do
    if ! command -v "$prog" >/dev/null; then
        echo "inf-install.sh: $prog not found or not executable" >&2
        exit 1
    fi
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/tempix-inf-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/c" "$dir/release"
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Drives]\n"C:"="%s"\n' "$dir/c" \
    >"$dir/registry.reg"

# Runs the installer on an INF; prints its exit status, wall time and peak
# resident set, and the first line it wrote to standard error.
run() {
    label=$1
    inf=$2
    status=0
    TEMPIX_REGISTRY="$dir/registry.reg" XDG_DATA_DIRS="$dir/share" XDG_DATA_HOME="$dir/home" \
        /usr/bin/time -v "$installer" "$inf" >"$dir/out" 2>"$dir/err" || status=$?
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/err")
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/err")
    said=$(grep -v '^	' "$dir/err" | grep -v '^Command' | head -n 1 | cut -c1-100)
    printf '%-28s exit %s  wall %s  max RSS %s kB\n    %s\n' "$label" "$status" "$wall" "$rss" "$said"
}

python3 - "$dir" <<'EOF'
import sys
d = sys.argv[1]
head = ('[Version]\nSignature="$Windows NT$"\n[DefaultInstall]\nCopyFiles=Files\n'
        '[DestinationDirs]\nFiles=16422,Tempix\n[SourceDisksNames]\n1="r",,,\n')
with open(d + "/release/sections.inf", "w") as f:
    f.write(head + "[Files]\n[SourceDisksFiles]\n")
    for i in range(80000):
        f.write("[S%d]\n" % i)
with open(d + "/release/files.inf", "w") as f:
    f.write(head + "[Files]\n")
    f.write("".join("f%d\n" % i for i in range(20000)))
    f.write("[SourceDisksFiles]\n")
    f.write("".join("f%d=1\n" % i for i in range(20000)))
with open(d + "/release/big.inf", "w") as f:
    f.write(head + "[Files]\nbig\n[SourceDisksFiles]\nbig=1\n")
    line = ";" + "x" * 99 + "\n"
    f.write(line * (300 * 1000 * 1000 // len(line)))
with open(d + "/release/one.inf", "w") as f:
    f.write(head + "[Files]\nbig\n[SourceDisksFiles]\nbig=1\n")
EOF
truncate -s 1G "$dir/release/big"

echo "installer: $installer"
run "80,000 sections" "$dir/release/sections.inf"
run "20,000 files (none there)" "$dir/release/files.inf"
run "300 MB INF" "$dir/release/big.inf"
run "1 GiB source file" "$dir/release/one.inf"
