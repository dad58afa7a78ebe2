#!/usr/bin/env bash
# Installs what the tests need, builds and runs every test. PRESET=asan runs them under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-default}"
scripts/install-deps.sh --tests
# On, whatever an earlier player's build (scripts/play.sh) left in the tree.
cmake --preset "$preset" -DVELKRANE_TESTS=ON -DVELKRANE_BENCH=ON >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
