#!/usr/bin/env bash
# Installs what is missing, builds the game and the headless runner (which the
# README uses next), and starts the game. The game plays where the installed
# one would: in the folder you are in, or, when that is this checkout, in
# $XDG_DATA_HOME/velkrane (--data-dir), so saved games, recordings and score
# logs never land in the source tree. Arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd -P)"
"$root/scripts/install-deps.sh"
# The tests and benchmarks are built too when their packages are there
# (scripts/test.sh installs them); a player's build leaves them out.
tests=OFF
if "$root/scripts/install-deps.sh" --tests --check; then tests=ON; fi
(
  cd "$root"
  cmake --preset default -DVELKRANE_TESTS=$tests -DVELKRANE_BENCH=$tests >/dev/null
  cmake --build --preset default -j "$(nproc)" --target velkrane velkrane-run
)
here="$(pwd -P)"
case "$here/" in
"$root"/*)
  echo "play: this is the source tree; saved games go to ${XDG_DATA_HOME:-$HOME/.local/share}/velkrane"
  exec "$root/build/default/velkrane" --data-dir "$@"
  ;;
esac
exec "$root/build/default/velkrane" "$@"
