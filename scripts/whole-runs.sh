#!/usr/bin/env bash
# Prints the table of whole autopilot runs: every service with each motive
# power it allows, from several start times (each start time seeds a different
# draw of slacks, signals, delays and locomotive condition), with the result,
# the score, the end clock and the real time each run took.
#
#   scripts/whole-runs.sh                 builds velkrane-run (default preset) first
#   VELKRANE_RUN=path/to/velkrane-run scripts/whole-runs.sh
#   STARTS="06:00:00 12:00:00" scripts/whole-runs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${VELKRANE_RUN:-}" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target velkrane-run -j "$(nproc)" >/dev/null
  VELKRANE_RUN="$PWD/build/default/velkrane-run"
fi
runner="$(cd "$(dirname "$VELKRANE_RUN")" && pwd)/$(basename "$VELKRANE_RUN")"
starts="${STARTS:-06:00:00 09:13:27 12:00:00 15:45:10 21:07:33 23:59:30}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

printf '%-7s %-5s %-8s %-10s %5s %8s %8s\n' service power start result score clock seconds
for plan in 1,1 2,1 3,1 3,2 4,1 4,2; do
  for start in $starts; do
    rm -f ./*.SAV
    t0=$(date +%s.%N)
    line=$("$runner" --autopilot "$plan" --start "$start" 2>/dev/null || true)
    t1=$(date +%s.%N)
    # result: KIND score=N position=M.MM clock=HH:MM:SS reason="TEXT"
    kind=$(sed -n 's/^result: \([a-z-]*\) .*/\1/p' <<<"$line")
    score=$(sed -n 's/.* score=\(-\{0,1\}[0-9]*\) .*/\1/p' <<<"$line")
    clock=$(sed -n 's/.* clock=\([0-9:]*\) .*/\1/p' <<<"$line")
    printf '%-7s %-5s %-8s %-10s %5s %8s %8.3f\n' "${plan%,*}" "${plan#*,}" "$start" \
      "${kind:-none}" "${score:--}" "${clock:--}" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"
  done
done
