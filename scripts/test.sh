#!/usr/bin/env bash
# Builds Yunque and runs the whole test suite (widgets on the offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" "$@"
