#!/usr/bin/env bash
# Builds and runs every test. PRESET=asan runs them under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-default}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
