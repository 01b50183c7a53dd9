#!/usr/bin/env bash
# Configures and builds Yunque in build/ (installing what is missing first).
# With target names, builds only those: ./scripts/build.sh yunque
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "$jobs" "${targets[@]}"
