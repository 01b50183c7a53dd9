#!/usr/bin/env bash
# Formats the tracked C++ sources with the root .clang-format.
# --check: changes nothing, names the files that differ and fails if any do
# (CI runs it so the tree stays formatted).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  if ! out=$(clang-format --dry-run --Werror --style=file "${files[@]}" 2>&1); then
    echo "Not formatted (run ./scripts/format.sh):" >&2
    grep -o '^[^:]*\.\(cpp\|h\):' <<<"$out" | sort -u | sed 's/:$//; s/^/  /' >&2
    exit 1
  fi
  exit 0
fi
clang-format -i --style=file "${files[@]}"
