# Sourced by the format and clang-tidy checks: clang_tool NAME [CHOSEN]
# sets $tool to Debian 12's NAME-14 (or plain NAME, or CHOSEN when given)
# and exits 2 when it is missing or not version 14, whose results the
# checks are tied to.
clang_tool() {
  tool="${2:-}"
  if [ -z "$tool" ]; then
    if command -v "$1-14" >/dev/null; then tool="$1-14"; else tool="$1"; fi
  fi
  local version
  if ! version="$("$tool" --version 2>/dev/null)"; then
    echo "$0: $tool not found; tools/install-deps.sh installs it" >&2
    exit 2
  fi
  if ! [[ "$version" =~ version\ 14\. ]]; then
    echo "$0: $tool is not $1 14 but: $(printf '%s\n' "$version" | grep -m1 version)" >&2
    exit 2
  fi
}
