#!/usr/bin/env bash
# A sweep of velkrane-run over random scripts: keys, typed text, clicks, waits
# short and long, shots and autopilot lines, with random options (start time,
# the autopilot on or off, no mouse, trace, final shot). Every run must end by
# itself, with status 0 or 65, and the sanitizers must report nothing.
#
#   scripts/sweep.sh [COUNT [FIRST_SEED]]   500 runs from seed 1 by default,
#                                          with the asan preset's runner
#   VELKRANE_RUN=path/to/velkrane-run scripts/sweep.sh 50
#   JOBS=4 RUN_TIMEOUT=300 scripts/sweep.sh
#
# Each seed gives the same script and options every time. A failing run's
# folder (script.txt, args, out, err) is kept and named in the output.
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-500}"
first="${2:-1}"
if [ -z "${VELKRANE_RUN:-}" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan --target velkrane-run -j "${JOBS:-4}" >/dev/null
  VELKRANE_RUN="$PWD/build/asan/velkrane-run"
fi
runner="$(cd "$(dirname "$VELKRANE_RUN")" && pwd)/$(basename "$VELKRANE_RUN")"
work="$(mktemp -d "${TMPDIR:-/tmp}/vk-sweep.XXXXXX")"
export runner work
export RUN_TIMEOUT="${RUN_TIMEOUT:-300}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Writes script.txt and args for one seed into the current folder.
make_run() {
  RANDOM=$1
  local keys=(N Y C '~' 1 2 3 4 5 0 9 Z X z x '<' '>' , . P Q q G S + - '?' F W L H T
              SPACE SPACE ENTER ENTER ESC BACKSPACE HASH)
  local texts=(47401 47628 43002 43198 12345 ABC xyz 4740 '~')
  local plans=(1,1 2,1 3,1 3,2 4,1 4,2)
  local lines=$((5 + RANDOM % 70)) i r c
  : >script.txt
  for ((i = 0; i < lines; i++)); do
    r=$((RANDOM % 100))
    if ((r < 28)); then
      echo "wait $((RANDOM % 4)).$((RANDOM % 10))" >>script.txt
    elif ((r < 33)); then
      echo "wait $((RANDOM % 1500))" >>script.txt
    elif ((r < 65)); then
      echo "key ${keys[RANDOM % ${#keys[@]}]}" >>script.txt
    elif ((r < 68)); then
      # RANDOM is read out here: a command substitution's subshell draws
      # from a generator of its own, seeded afresh.
      c=$((33 + RANDOM % 94))
      printf 'key %s\n' "$(printf "\\$(printf '%03o' "$c")")" |
        sed 's/^key #$/key HASH/' >>script.txt
    elif ((r < 74)); then
      echo "text ${texts[RANDOM % ${#texts[@]}]}" >>script.txt
    elif ((r < 88)); then
      echo "click $((RANDOM % 640)) $((RANDOM % 350))" >>script.txt
    elif ((r < 95)); then
      if ((RANDOM % 3)); then echo "autopilot on" >>script.txt; else echo "autopilot off" >>script.txt; fi
    else
      echo "shot s$i" >>script.txt
    fi
  done
  local args="--script script.txt --shots shots"
  local h=$((RANDOM % 24)) m=$((RANDOM % 60)) s=$((RANDOM % 60))
  args+=$(printf ' --start %02d:%02d:%02d' "$h" "$m" "$s")
  if ((RANDOM % 5 < 2)); then args+=" --autopilot ${plans[RANDOM % ${#plans[@]}]}"; fi
  if ((RANDOM % 4 == 0)); then args+=" --no-mouse"; fi
  if ((RANDOM % 5 == 0)); then args+=" --trace trace.csv"; fi
  if ((RANDOM % 5 == 0)); then args+=" --final-shot final.png"; fi
  echo "$args" >args
}

one_run() {
  local seed=$1 dir="$work/$1" status=0
  mkdir -p "$dir"
  cd "$dir"
  make_run "$seed"
  # shellcheck disable=SC2046
  timeout -k 10 "$RUN_TIMEOUT" "$runner" $(cat args) >out 2>err || status=$?
  local problem=""
  if [ "$status" -ne 0 ] && [ "$status" -ne 65 ]; then problem="status $status"; fi
  if grep -qE 'runtime error|AddressSanitizer|LeakSanitizer|SUMMARY: ' err; then
    problem="${problem:+$problem, }sanitizer report"
  fi
  local kind
  kind=$(sed -n 's/^result: \([a-z-]*\) .*/\1/p' out)
  # A run stuck on one screen ends as no-input too; count those apart.
  if grep -q 'did not move on' out; then kind="no-input(stalled)"; fi
  if [ -n "$problem" ]; then
    echo "FAIL seed $seed: $problem; args: $(cat args); kept in $dir"
  else
    echo "ok ${kind:-none}"
    cd "$work"
    rm -rf "$dir"
  fi
}
export -f make_run one_run

results="$work/results.txt"
seq "$first" $((first + count - 1)) | xargs -P "${JOBS:-4}" -n 1 bash -c 'one_run "$1"' _ >"$results"
grep '^FAIL' "$results" || true
failed=$(grep -c '^FAIL' "$results" || true)
kinds=$(grep '^ok' "$results" | awk '{ n[$2]++ } END { for (k in n) printf " %s %d", k, n[k] }')
echo "sweep: $count runs from seed $first, $failed failed; ended as:$kinds"
if [ "$failed" -eq 0 ]; then rm -rf "$work"; fi
[ "$failed" -eq 0 ]
