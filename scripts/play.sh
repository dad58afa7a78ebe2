#!/usr/bin/env bash
# Installs what is missing, builds the game and the headless runner (which the
# README uses next), and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target velkrane velkrane-run
exec build/default/velkrane
