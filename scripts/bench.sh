#!/usr/bin/env bash
# Builds Yunque and runs its benchmarks, then prints one table of what they
# measured: operation, program, floor or peer, ratio (program / floor).
# Nothing is asserted: the numbers are for reading. A benchmark that fails is
# reported and the others still run; the exit status tells whether all ran.
#
#     ./scripts/bench.sh [--quick] [benchmark...]
#
#   --quick     reduced sizes (a few minutes in all); full sizes by default
#   benchmark   run only these, e.g. ./scripts/bench.sh import_bench finalpass_bench
set -uo pipefail
cd "$(dirname "$0")/.."

all=(startup_bench finalpass_bench import_bench sku_writer_bench matching_bench matchedview_bench sourceview_bench responsiveness_bench
     upload_bench sync_bench scaling_bench search_bench)
chosen=()
for arg in "$@"; do
  case "$arg" in
    --quick) export YQ_BENCH_QUICK=1 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $arg" >&2; exit 2 ;;
    *) chosen+=("$arg") ;;
  esac
done
[ ${#chosen[@]} -gt 0 ] || chosen=("${all[@]}")

./scripts/build.sh || exit 1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# The main window holds the login browser, whose sandbox cannot run as root.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
failed=()
for bench in "${chosen[@]}"; do
  echo "== $bench"
  if [ ! -x "build/bench/$bench" ]; then
    echo "no such benchmark: build/bench/$bench"
    failed+=("$bench (missing)")
    continue
  fi
  start=$SECONDS
  "build/bench/$bench" 2>&1 | tee -a "$rows" | grep --line-buffered -v -e "^@row" -e "propagateSizeHints"
  rc=${PIPESTATUS[0]}
  echo "-- $bench: exit $rc, $((SECONDS - start)) s"
  [ "$rc" = 0 ] || failed+=("$bench (exit $rc)")
  echo
done

echo "== summary$([ -n "${YQ_BENCH_QUICK:-}" ] && echo ' (quick sizes)')"
{
  printf 'operation\tprogram\tfloor or peer\tratio\n'
  grep '^@row' "$rows" | cut -f2-
} | column -t -s $'\t'
if [ ${#failed[@]} -gt 0 ]; then
  echo
  printf 'failed: %s\n' "${failed[@]}"
  exit 1
fi
