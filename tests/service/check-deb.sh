#!/bin/sh
# The Debian package of everything installed: its contents and dependencies
# (dpkg-deb) and lintian without errors. The window program is expected in
# it exactly when it was built.
# Usage: check-deb.sh BUILD_DIR
set -eu
build=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/tempix-deb.XXXXXX")
trap 'rm -rf "$dir"' EXIT
(cd "$build" && cpack -G DEB -B "$dir" >"$dir/cpack.log" 2>&1) || { cat "$dir/cpack.log"; exit 1; }
deb=$(ls "$dir"/*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$dir/contents"
fail=0
expect() {
    grep -qx "$1" "$dir/contents" || { echo "not in the package: $1"; fail=1; }
}
for f in /usr/bin/tempixd /usr/bin/tempix-sim /lib/systemd/system/tempixd.service \
    /lib/systemd/system/tempixd-setclock.service /usr/share/man/man8/tempixd.8.gz \
    /usr/share/man/man1/tempix-sim.1.gz /usr/share/doc/tempix/copyright /usr/share/doc/tempix/changelog.gz; do
    expect "$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in tzdata libc6 libstdc++6 adduser; do
    echo "$depends" | grep -q "$d" || { echo "no dependency on $d: $depends"; fail=1; }
done
# The unit in the package runs the packaged program.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./lib/systemd/system/tempixd.service | grep -q '^ExecStart=/usr/bin/tempixd ' ||
    { echo "the packaged unit does not run /usr/bin/tempixd"; fail=1; }
# The units run as a system user of their own, which the package makes at
# configure when it is not there yet: its postinst, run with stand-ins for
# getent (knowing the entries in $KNOWN) and adduser (writing down how it
# was called).
unit_user=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./lib/systemd/system/tempixd.service | sed -n 's/^User=//p')
[ "$unit_user" = tempix ] || { echo "the packaged unit runs as '$unit_user', not tempix"; fail=1; }
dpkg-deb -e "$deb" "$dir/control"
mkdir "$dir/bin"
cat >"$dir/bin/getent" <<'EOF'
#!/bin/sh
case " $KNOWN " in *" $1:$2 "*) echo "$2:x:999:" ;; *) exit 2 ;; esac
EOF
cat >"$dir/bin/adduser" <<'EOF'
#!/bin/sh
echo "adduser $*" >>"$CALLS"
EOF
chmod 755 "$dir/bin/getent" "$dir/bin/adduser"
if [ ! -x "$dir/control/postinst" ]; then
    echo "the package has no postinst to make the user $unit_user"
    fail=1
else
    while IFS='|' read -r known arg expected; do
        : >"$dir/calls"
        KNOWN=$known CALLS="$dir/calls" PATH="$dir/bin:$PATH" "$dir/control/postinst" "$arg" ||
            { echo "postinst $arg (knowing '$known') failed"; fail=1; }
        [ "$(cat "$dir/calls")" = "$expected" ] ||
            { echo "postinst $arg (knowing '$known') ran '$(cat "$dir/calls")', not '$expected'"; fail=1; }
    done <<EOF
|configure|adduser --system --group --quiet --home /var/lib/tempix --no-create-home $unit_user
group:$unit_user|configure|adduser --system --ingroup $unit_user --quiet --home /var/lib/tempix --no-create-home $unit_user
passwd:$unit_user group:$unit_user|configure|
|abort-upgrade|
EOF
fi
if [ -x "$build/src/gui/tempix" ]; then
    expect /usr/bin/tempix
    expect /usr/share/man/man1/tempix.1.gz
    grep -q '^/usr/share/applications/.*\.desktop$' "$dir/contents" || { echo "no desktop file"; fail=1; }
    grep -q '^/usr/share/tempix/HTML/' "$dir/contents" || { echo "no help page"; fail=1; }
    for d in libqt6widgets6 qt6-qpa-plugins xdg-utils; do
        echo "$depends" | grep -q "$d" || { echo "no dependency on $d: $depends"; fail=1; }
    done
fi
if ! command -v lintian >/dev/null; then
    echo "lintian is missing (apt-get install lintian)"
    exit 1
fi
lintian --fail-on error "$deb" || { echo "lintian reports errors"; fail=1; }
exit $fail
