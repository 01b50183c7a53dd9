#!/usr/bin/env bash
# Fails when the program links a widget, GUI or browser library.
set -uo pipefail
program=$1
libs=$(ldd "$program") || { echo "ldd failed on $program"; exit 1; }
bad=$(grep -E 'libQt6(Widgets|Gui|WebEngine[A-Za-z]*|OpenGL[A-Za-z]*|Quick[A-Za-z]*)\.so' <<<"$libs")
if [ -n "$bad" ]; then
  echo "$program links libraries a server without a display lacks:"
  echo "$bad"
  exit 1
fi
echo "$program links no widget, GUI or browser library"
