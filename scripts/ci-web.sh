#!/usr/bin/env bash
# CI: builds the web page with Debian's Emscripten and tests it in Debian's
# headless Chromium against the headless runner's pictures. Installs what it
# needs itself, so the ordinary build and tests never need either.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
for p in emscripten chromium nodejs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${need[*]}"
  # The frontend goes through env: sudo drops the caller's variables.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# Emscripten's library cache must be writable; a user without rights to the
# system one gets a cache of its own.
if [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/velkrane-emscripten"
fi
# The runner draws the reference pictures; the icon maker draws the page's icons.
cmake --preset default >/dev/null
cmake --build --preset default -j4 --target velkrane-run velkrane-icons
cmake --preset web >/dev/null
cmake --build --preset web -j4
node tests/web/browser-test.mjs --site build/web/site --runner build/default/velkrane-run \
  --out build/web/screenshots
# The debrief page: opened from its file, nothing fetched, no console error.
node tests/web/debrief-page.mjs --runner build/default/velkrane-run --out build/web/screenshots
# The lessons on the page: the menu, a lesson passed by keys, progress kept,
# a damaged lesson file and damaged progress, offline.
node tests/web/lessons-page.mjs --site build/web/site --out build/web/screenshots/lessons
