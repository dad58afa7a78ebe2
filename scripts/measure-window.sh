#!/usr/bin/env bash
# Measures the game's window under Xvfb: the CPU it takes standing in the cab
# at Kings Cross (waiting for the starting signal), and the time from a key
# press to the end of the present that shows the power controller's needle
# moved.
#
#   scripts/measure-window.sh [IDLE_SECONDS [PRESSES]]
#
# Environment: BUILD (default build/default), SCREEN (Xvfb's screen, default
# 1920x1080x24), RECORD=no to play with --no-record, KEEP=1 to keep the
# scratch folder (its latency.log has one line per press).
# Needs xvfb and xdotool (scripts/install-deps.sh --tests installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
idle_seconds="${1:-30}"
presses="${2:-100}"
build="${BUILD:-build/default}"
screen="${SCREEN:-1920x1080x24}"
game="$build/velkrane"
[ -x "$game" ] || { echo "measure-window: $game not built" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
  { echo "measure-window: needs Xvfb and xdotool (scripts/install-deps.sh --tests)" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "${KEEP:-}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the file.
Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "measure-window: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

record=()
[ "${RECORD:-}" = no ] && record=(--no-record)
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
  VELKRANE_LATENCY_LOG="$work/latency.log" VELKRANE_LATENCY_AREA="536,236,68,68" \
  "$game" --dir "$work/play" "${record[@]}" >"$work/game.log" 2>&1 &
game_pid=$!

window="$(timeout 20 xdotool search --sync --onlyvisible --name Velkrane | head -n 1)"
[ -n "$window" ] || { echo "measure-window: no window" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool mousemove --window "$window" 5 5
press() { xdotool key --clearmodifiers "$1"; sleep "${2:-1}"; }
# No saved game to continue, service 1, the allocated locomotive, the briefing.
sleep 2
press n
press 1
press Return
press space 3

# Clock ticks of /proc/PID/stat (utime + stime) over a span, as % of a core.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"
cpu_over() { # pid seconds
  local a b
  a="$(ticks "$1")"
  sleep "$2"
  b="$(ticks "$1")"
  awk -v d="$((b - a))" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.2f", 100 * d / hz / s }'
}
(cpu_over "$xvfb_pid" "$idle_seconds" >"$work/xvfb-cpu") &
game_cpu="$(cpu_over "$game_pid" "$idle_seconds")"
wait $!
echo "cab at a stand, ${idle_seconds} s ($screen): game $game_cpu % of a core, Xvfb $(cat "$work/xvfb-cpu") %"
[ "$presses" -gt 0 ] || exit 0

# The power controller may only move once the starting signal has cleared
# (about 90 s after the briefing; the demo script waits as long).
elapsed=$((3 + idle_seconds))
[ "$elapsed" -lt 100 ] && sleep $((100 - elapsed))
# Power up and down a notch in turn, at uneven intervals so that presses fall
# at every phase of the frame and of the tick.
before="$(wc -l <"$work/latency.log")"
for i in $(seq "$presses"); do
  if [ $((i % 2)) = 1 ]; then key=period; else key=comma; fi
  xdotool key "$key"
  sleep "0.$((RANDOM % 400 + 300))"
done
sleep 1
kill -0 "$game_pid" 2>/dev/null || { echo "measure-window: the game ended early" >&2; exit 1; }
tail -n +"$((before + 1))" "$work/latency.log" >"$work/presses.log"
shown="$(grep -c 'latency_ms=[0-9]' "$work/presses.log" || true)"
echo "key to needle on screen, $shown of $presses presses shown (ms):"
sed -n 's/.*latency_ms=\([0-9][0-9]*\).*/\1/p' "$work/presses.log" | sort -n |
  awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "  none"; exit 1 }
    printf "  min %s  median %s  p95 %s  max %s\n", v[1], v[int((NR + 1) / 2)],
      v[int(NR * 0.95 + 0.999)], v[NR] }'
# Each latency with how many presses had it.
sed -n 's/.*latency_ms=\([0-9][0-9]*\).*/\1/p' "$work/presses.log" | sort -n | uniq -c |
  awk '{ printf "%s%s ms x%s", (NR > 1 ? ", " : "  "), $2, $1 } END { print "" }'
