#!/usr/bin/env bash
# Runs the commands of the README's ```sh blocks as written, from the top of
# the checkout, the way a new player would after the two set-up commands, and
# fails when one fails. Not run, and listed as skipped:
#  - commands that start the game, a window or a web server (play.sh, the game itself,
#    --window): they wait for a player;
#  - commands that install onto the system (sudo, apt, dpkg, cmake --install):
#    CI's install step does those.
# Benchmarks get a small time limit through Google Benchmark's environment
# (BENCHMARK_MIN_TIME). Files the commands leave in the checkout are removed
# afterwards; files that were there before are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
readme="${1:-README.md}"

skip_pattern='(^|[ /])play\.sh|--window|http\.server|(^|[ /])velkrane( |$)|build/[a-z]+/velkrane( |$)|^sudo |apt(-get)? |dpkg |cmake --install'

before="$(mktemp)"
after="$(mktemp)"
trap 'rm -f "$before" "$after"' EXIT
git status --porcelain --untracked-files=all --ignored -- . ':!build' | sort >"$before"

commands=()
in_block=0
pending=""
while IFS= read -r line || [ -n "$line" ]; do
  if [ $in_block -eq 0 ]; then
    [[ "$line" =~ ^\`\`\`(sh|bash)[[:space:]]*$ ]] && in_block=1
    continue
  fi
  if [[ "$line" =~ ^\`\`\` ]]; then
    in_block=0
    continue
  fi
  # Continued lines join the next one.
  if [[ "$line" =~ \\$ ]]; then
    pending+="${line%\\} "
    continue
  fi
  line="$pending$line"
  pending=""
  [[ "$line" =~ ^[[:space:]]*(#|$) ]] && continue
  commands+=("$line")
done <"$readme"

ran=0
skipped=0
failed=0
for c in "${commands[@]}"; do
  if [[ "$c" =~ $skip_pattern ]]; then
    echo "readme: skip  $c"
    skipped=$((skipped + 1))
    continue
  fi
  echo "readme: run   $c"
  if BENCHMARK_MIN_TIME="${BENCHMARK_MIN_TIME:-0.001}" timeout 600 bash -euo pipefail -c "$c" \
    >/tmp/readme-command.log 2>&1; then
    ran=$((ran + 1))
  else
    echo "readme: FAILED (exit $?): $c"
    tail -n 20 /tmp/readme-command.log
    failed=$((failed + 1))
  fi
done

# Remove what the commands left behind, and nothing else.
git status --porcelain --untracked-files=all --ignored -- . ':!build' | sort >"$after"
comm -13 "$before" "$after" | { grep -E '^(\?\?|!!) ' || true; } | sed -E 's/^(\?\?|!!) //' | while IFS= read -r path; do
  rm -rf -- "$path"
done

# Every option the game's --help gives is in the README's command-line list.
if [ -x build/default/velkrane ]; then
  listed="$(awk '/^### Command line/{on=1; next} on && /^#/{exit} on' "$readme")"
  for option in $(build/default/velkrane --help | grep -oE '^ +--[a-z-]+' | tr -d ' '); do
    if ! grep -q -F -- "\`$option" <<<"$listed"; then
      echo "readme: the command-line list leaves out $option"
      failed=$((failed + 1))
    fi
  done
fi

echo "readme: $ran run, $skipped skipped, $failed failed"
[ $failed -eq 0 ]
