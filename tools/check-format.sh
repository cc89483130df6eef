#!/usr/bin/env bash
# Checks that every tracked C++ source and header follows .clang-format:
# prints each file that differs and exits 1 when there is one. With --fix
# it rewrites those files in place instead. The format is that of Debian
# 12's clang-format 14; another version lays some lines out differently,
# so it is refused (set CLANG_FORMAT to the program to use).
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
case "${1:-}" in
  "") ;;
  --fix) fix=1 ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

source tools/clang-tool.sh
clang_tool clang-format "${CLANG_FORMAT:-}"

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${#files[@]}" -eq 0 ]; then
  echo "$0: no tracked .cpp or .h file" >&2
  exit 2
fi

# Each file on its own, on every core. A file that differs makes
# clang-format say "code should be clang-formatted"; any other failure (a
# file it cannot read, a bad .clang-format) stops the check. Each answer is
# one short line, written at once, so that parallel answers do not mix.
check='
for f; do
  if msg="$("$0" --style=file --dry-run --Werror -- "$f" 2>&1)"; then continue; fi
  if [[ "$msg" == *"code should be clang-formatted"* ]]; then
    printf "differs\t%s\n" "$f"
  else
    printf "failed\t%s: %s\n" "$f" "$(printf "%s" "$msg" | head -n 1)"
  fi
done'
answers="$(printf '%s\0' "${files[@]}" | xargs -0 -n 8 -P "$(nproc)" bash -c "$check" "$tool")"
mapfile -t failed < <(printf '%s\n' "$answers" | sed -n 's/^failed\t//p')
if [ "${#failed[@]}" -gt 0 ]; then
  for f in "${failed[@]}"; do echo "$0: clang-format failed on $f" >&2; done
  exit 2
fi
mapfile -t differ < <(printf '%s\n' "$answers" | sed -n 's/^differs\t//p' | sort)
if [ "${#differ[@]}" -eq 0 ]; then
  echo "format: all ${#files[@]} files follow .clang-format"
  exit 0
fi

if [ "$fix" -eq 1 ]; then
  "$tool" --style=file -i -- "${differ[@]}"
  printf 'reformatted %s\n' "${differ[@]}"
  echo "format: ${#differ[@]} of ${#files[@]} files reformatted"
  exit 0
fi
printf '%s\n' "${differ[@]}"
echo "format: ${#differ[@]} of ${#files[@]} files differ from .clang-format;" \
  "tools/check-format.sh --fix rewrites them" >&2
exit 1
