#!/usr/bin/env bash
# tools/compare-outputs.sh --compare on two small folders of outputs: the
# same folders pass; a changed file, a file in one folder only and a file
# that is a prefix of the other are each named, and the comparison fails.
set -euo pipefail

script=$(cd "$(dirname "$0")/../.." && pwd)/tools/compare-outputs.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for d in a b; do
    mkdir -p "$dir/$d/clean"
    echo "clean/json.plain: tempixd --json" > "$dir/$d/commands.txt"
    printf '{"n":1}\n{"n":2}\n' > "$dir/$d/clean/json.plain.out"
    printf '0\n' > "$dir/$d/clean/json.plain.status"
    printf 'one\r\ntwo\r\n' > "$dir/$d/clean/text.log.log"
done
out=$("$script" --compare "$dir/a" "$dir/b") || fail "the same folders differ: $out"
[[ $out == *"4 files the same, 0 differ"* ]] || fail "unexpected summary: $out"

printf '{"n":1}\n{"n":3}\n' > "$dir/b/clean/json.plain.out"
printf 'one\r\n' > "$dir/b/clean/text.log.log"
touch "$dir/a/clean/json.plain.err"
status=0
out=$("$script" --compare "$dir/a" "$dir/b") || status=$?
[ "$status" = 1 ] || fail "exit status $status, not 1: $out"
for want in 'differs: clean/json.plain.out' 'line 2:' '< {"n":2}' '> {"n":3}' \
    'differs: clean/text.log.log' 'one is a prefix of the other' "only in $dir/a: clean/json.plain.err" \
    '2 files the same, 3 differ or are in one folder only'; do
    [[ $out == *"$want"* ]] || fail "\"$want\" not said: $out"
done

# A folder the script did not write is refused, not taken as empty.
mkdir "$dir/c"
status=0
"$script" --compare "$dir/a" "$dir/c" 2> /dev/null || status=$?
[ "$status" = 2 ] || fail "a foreign folder gave exit status $status, not 2"
echo "ok"
