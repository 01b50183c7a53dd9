#!/usr/bin/env bash
# Fails when the program given needs a widget, GUI or browser library.
set -euo pipefail
program="$1"
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
printf '%s\n' "$needed"
if printf '%s\n' "$needed" | grep -E 'libQt6(Widgets|Gui|WebEngine|OpenGL|Quick)'; then
  echo "FAIL: $program needs the libraries above" >&2
  exit 1
fi
# ldd also follows what those libraries need in turn.
if ldd "$program" | grep -E 'libQt6(Widgets|Gui|WebEngine)'; then
  echo "FAIL: $program pulls in the libraries above" >&2
  exit 1
fi
"$program"
