#!/usr/bin/env bash
# CI: the build a packager makes: plain Release, no presets (so warnings are
# not errors), tests off. Leaves the tree in build/release for ci-install.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVELKRANE_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
