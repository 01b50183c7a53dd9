#!/usr/bin/env bash
# Builds the programs (not the tests and benchmarks) and starts Yunque on its
# embedded database. Extra arguments go to the program (for example:
# --data-dir ~/yunque-shop2).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh yunque yunque-update yunque-sync yunque-sandbox
exec build/src/app/yunque "$@"
