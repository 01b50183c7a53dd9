#!/usr/bin/env bash
# Builds the test programs and runs the whole test suite (widgets on the
# offscreen platform). Extra arguments go to ctest (for example: -R test_plan).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh yunque_tests
jobs=$(nproc 2>/dev/null || echo 2)
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" "$@"
