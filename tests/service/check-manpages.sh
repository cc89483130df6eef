#!/bin/sh
# The manual pages name exactly the options that --help names.
# Usage: check-manpages.sh PROGRAM PAGE
set -eu
program=$1
page=$2
from_help=$("$program" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u)
from_page=$(sed 's/\\-/-/g' "$page" | grep -o -- '--[a-z][a-z0-9-]*' | sort -u)
if [ "$from_help" != "$from_page" ]; then
    echo "options of $program --help and of $page differ:"
    printf '%s\n' "$from_help" >"${TMPDIR:-/tmp}/help.$$"
    printf '%s\n' "$from_page" | diff -u "${TMPDIR:-/tmp}/help.$$" - || true
    rm -f "${TMPDIR:-/tmp}/help.$$"
    exit 1
fi
