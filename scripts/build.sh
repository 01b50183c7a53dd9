#!/usr/bin/env bash
# Configures and builds Yunque in build/ (installing what is missing first).
# With target names, builds only those: ./scripts/build.sh yunque
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# YQ_JOBS caps the parallel jobs (several builds sharing one machine).
jobs=${YQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
# YUNQUE_WERROR=ON in the environment (as CI sets it) makes every warning an
# error; without it a developer's build keeps the choice already configured.
werror=()
if [ -n "${YUNQUE_WERROR:-}" ]; then werror=(-DYUNQUE_WERROR="$YUNQUE_WERROR"); fi
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}"
elif [ ${#werror[@]} -gt 0 ]; then
  cmake -S . -B build "${werror[@]}" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "$jobs" "${targets[@]}"
