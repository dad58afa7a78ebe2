#!/usr/bin/env bash
# CI: a bounded random-script sweep of the sanitizer build's runner (the full
# one is scripts/sweep.sh 500). Every run must end by itself with no report.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
cmake --preset asan >/dev/null
cmake --build --preset asan --target velkrane-run -j "$(nproc)" >/dev/null
VELKRANE_RUN=build/asan/velkrane-run JOBS="$(nproc)" RUN_TIMEOUT=120 scripts/sweep.sh 200 1
