#!/usr/bin/env bash
# Installs what the tests need, builds and runs every test. PRESET=asan runs them under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-default}"
scripts/install-deps.sh --tests
# On, whatever an earlier player's build (scripts/play.sh) left in the tree.
cmake --preset "$preset" -DVELKRANE_TESTS=ON -DVELKRANE_BENCH=ON >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
# A test's name is the same in every build: never a case's raw bytes (which
# carry uninitialised padding) or a printed value.
if ctest --preset "$preset" -N | LC_ALL=C grep -aE 'byte object|GetParam|[^[:print:]]'; then
  echo "test.sh: the tests above need a name for each case" >&2
  exit 1
fi
ctest --preset "$preset" -j "$(nproc)"
