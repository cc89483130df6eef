#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy on every source of the
# core (src/tempix/), with the compile commands of the build folder given
# (configured by tools/build.sh, which exports them). Any finding is an
# error: it prints them and exits 1. Set CLANG_TIDY to the program to use
# (Debian 12's clang-tidy 14 by default) and JOBS to the parallel runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd -P)"

if [ "$#" -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build="$(cd "$1" 2>/dev/null && pwd -P)" || { echo "$0: no build folder $1" >&2; exit 2; }
commands="$build/compile_commands.json"
if [ ! -f "$commands" ]; then
  echo "$0: $commands is missing; configure the build with tools/build.sh $1" >&2
  exit 2
fi

source tools/clang-tool.sh
clang_tool clang-tidy "${CLANG_TIDY:-}"

# Every tracked source of the core must be in the build: one that is not
# would be checked with guessed flags, or not at all.
files=()
while IFS= read -r f; do
  if ! grep -qF "\"file\": \"$root/$f\"" "$commands"; then
    echo "$0: $f is not in $commands" >&2
    exit 2
  fi
  files+=("$f")
done < <(git ls-files -- 'src/tempix/*.cpp')
if [ "${#files[@]}" -eq 0 ]; then
  echo "$0: no source in src/tempix/" >&2
  exit 2
fi

# One clang-tidy per file, its output kept apart so that parallel runs do
# not mix; the outputs of the files with findings are printed in order. The
# commands are GCC's: -Wno-error keeps a -Werror build's flags and GCC's own
# options from turning clang's compiler warnings into findings, so that only
# the checks count (the build itself warns with GCC).
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
run='
log="$1/$(printf "%s" "$3" | tr / _).log"
"$0" -p "$2" --quiet --warnings-as-errors="*" --extra-arg=-Wno-error "$3" >"$log" 2>&1 || echo "$3" >>"$log.failed"
'
start=$SECONDS
printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "${JOBS:-$(nproc)}" bash -c "$run" "$tool" "$logs" "$build"
failed=0
for f in "${files[@]}"; do
  log="$logs/$(printf '%s' "$f" | tr / _).log"
  if [ -e "$log.failed" ]; then
    failed=$((failed + 1))
    grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^[0-9]+ warnings? treated as errors?$' "$log" || true
  fi
done
if [ "$failed" -gt 0 ]; then
  echo "clang-tidy: findings in $failed of ${#files[@]} core sources ($((SECONDS - start)) s)" >&2
  exit 1
fi
echo "clang-tidy: no finding in ${#files[@]} core sources ($((SECONDS - start)) s)"
