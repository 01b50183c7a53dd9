#!/usr/bin/env bash
# Builds Yunque and runs its benchmarks; each prints its own figures and, where
# the budget is a ratio, the ratio against the sqlite3 shell. Nothing is
# asserted: the numbers are for reading. Name benchmarks to run only those:
#     ./scripts/bench.sh matching_bench import_bench
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

all=(startup_bench sku_writer_bench matching_bench matchedview_bench sourceview_bench import_bench upload_bench)
chosen=("$@")
[ ${#chosen[@]} -gt 0 ] || chosen=("${all[@]}")

for bench in "${chosen[@]}"; do
  echo "== $bench"
  "build/bench/$bench"
  echo
done
