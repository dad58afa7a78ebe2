#!/usr/bin/env bash
# Today's autopilot against the eco autopilot (driving by the coach's plan) on
# every service and power, over the start times of whole-runs.sh: traction
# and brake energy, fuel, score, arrival at each stop (clock at the first
# stand within 0.1 mile of Stevenage, Hitchin, Peterborough), emergency-brake
# ticks while moving, and each pair's totals with the saving and the number
# of stops the eco run reached later than today's autopilot on the same start.
#
#   scripts/eco-runs.sh                   builds velkrane-run (default preset) first
#   VELKRANE_RUN=path/to/velkrane-run STARTS="06:00:00" PAIRS="1,1 3,2" scripts/eco-runs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${VELKRANE_RUN:-}" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target velkrane-run -j 6 >/dev/null
  VELKRANE_RUN="$PWD/build/default/velkrane-run"
fi
runner="$(cd "$(dirname "$VELKRANE_RUN")" && pwd)/$(basename "$VELKRANE_RUN")"
starts="${STARTS:-06:00:00 09:13:27 12:00:00 15:45:10 21:07:33 23:59:30}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# stops TRACE: "mile@HH:MM:SS ..." for each arrival at a station stop.
stops() {
  awk -F, 'NR > 1 {
      if ($5 == 0 && prev > 0) {
        for (i = 1; i <= 3; i++) if (($4 - s[i]) < 0.1 && (s[i] - $4) < 0.1 && !seen[i]) {
          seen[i] = 1; c = int($3) % 86400
          printf "%.2f@%02d:%02d:%02d ", s[i], c / 3600, (c / 60) % 60, c % 60
        }
      }
      prev = $5; last = $3; pos = $4
    }
    # A run can end on the tick it comes to rest: its last row is the arrival.
    END { for (i = 1; i <= 3; i++) if ((pos - s[i]) < 0.1 && (s[i] - pos) < 0.1 && !seen[i]) {
            c = int(last) % 86400
            printf "%.2f@%02d:%02d:%02d ", s[i], c / 3600, (c / 60) % 60, c % 60
          } }
    BEGIN { s[1] = 27.48; s[2] = 31.86; s[3] = 76.27 }' "$1"
}
# emergency TRACE: ticks with the brake at 5 while moving.
emergency() { awk -F, 'NR > 1 && $8 == 5 && $5 > 0 { n++ } END { print n + 0 }' "$1"; }
# later AUTO_STOPS ECO_STOPS: how many stops the eco run reached later.
later() {
  awk -v a="$1" -v e="$2" 'function sec(t, p) { split(t, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
    BEGIN { n = split(a, x, " "); for (i = 1; i <= n; i++) { split(x[i], q, "@"); at[q[1]] = q[2] }
            m = split(e, y, " "); c = 0
            for (i = 1; i <= m; i++) { split(y[i], q, "@"); if (q[1] in at && sec(q[2]) > sec(at[q[1]])) c++ }
            print c }'
}
field() { sed -n "s/.* $1=\\([-0-9.]*\\).*/\\1/p" <<<"$2"; }

printf '%-5s %-8s %-4s %-9s %6s %9s %8s %7s %3s  %s\n' pair start mode result score traction brake fuel eb stops
for plan in ${PAIRS:-1,1 2,1 3,1 3,2 4,1 4,2}; do
  tot_a=0; tot_e=0; late=0
  for start in $starts; do
    for mode in auto eco; do
      rm -f ./*.SAV
      extra=""; [ "$mode" = eco ] && extra="--eco"
      line=$("$runner" --autopilot "$plan" --start "$start" --energy $extra --trace t.csv 2>/dev/null || true)
      kind=$(sed -n 's/^result: \([a-z-]*\) .*/\1/p' <<<"$line")
      t=$(field traction_kwh "$line"); b=$(field brake_kwh "$line"); f=$(field fuel_l "$line")
      s=$(stops t.csv)
      printf '%-5s %-8s %-4s %-9s %6s %9s %8s %7s %3s  %s\n' "$plan" "$start" "$mode" "${kind:-none}" \
        "$(field score "$line")" "$t" "$b" "$f" "$(emergency t.csv)" "$s"
      if [ "$mode" = auto ]; then s_auto=$s; else late=$((late + $(later "$s_auto" "$s"))); fi
      if [ "$mode" = auto ]; then tot_a=$(awk -v a="$tot_a" -v b="$t" 'BEGIN{print a+b}');
      else tot_e=$(awk -v a="$tot_e" -v b="$t" 'BEGIN{print a+b}'); fi
    done
  done
  awk -v p="$plan" -v a="$tot_a" -v e="$tot_e" -v l="$late" \
    'BEGIN { printf "%-5s total traction: autopilot %.1f kWh, eco %.1f kWh, saving %.1f%%, %d stops reached later\n", p, a, e, 100 * (a - e) / a, l }'
done
