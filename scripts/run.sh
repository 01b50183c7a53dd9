#!/usr/bin/env bash
# Builds Yunque and starts it on its embedded database. Extra arguments go to
# the program (for example: --data-dir ~/yunque-shop2).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec build/src/app/yunque "$@"
