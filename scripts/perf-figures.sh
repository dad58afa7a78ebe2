#!/usr/bin/env bash
# Prints the performance figures of BENCHMARKS.md for one build, so that two
# builds (before and after a change) can be measured side by side in one
# sitting: callgrind instruction totals of whole autopilot runs, the runner's
# start, and the benchmarks. Instruction counts are exact; times are not, on
# a shared machine.
#
#   scripts/perf-figures.sh                  the default preset's build
#   scripts/perf-figures.sh path/to/build    another build folder (bench/ inside)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
build="$(cd "$build" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected/ {print $NF}'
}

echo "whole autopilot runs, start 12:00:00, instructions:"
for plan in 1,1 2,1 3,1 3,2 4,1 4,2; do
  rm -f ./*.SAV
  printf '  --autopilot %s  %s\n' "$plan" "$(instructions "$build/velkrane-run" --autopilot "$plan")"
done
echo "runner start (--help), instructions: $(instructions "$build/velkrane-run" --help)"
if command -v perf >/dev/null; then
  perf stat -r 50 "$build/velkrane-run" --help 2>&1 >/dev/null | awk '/elapsed/ {print "runner start (--help), perf stat -r 50:", $1 * 1000, "ms"}'
fi
for bench in WholeRunBench TickBench DisplayBench; do
  if [ -x "$build/bench/bench_$bench" ]; then
    echo "bench_$bench:"
    "$build/bench/bench_$bench" 2>/dev/null | grep -E '^(BM_|quiet|full)' | sed 's/^/  /' || true
  fi
done
if [ -x "$build/bench/bench_SurfaceBench" ]; then
  echo "bench_SurfaceBench:"
  "$build/bench/bench_SurfaceBench" 2>/dev/null | grep -E '^BM_' | sed 's/^/  /' || true
fi
