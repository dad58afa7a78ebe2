#!/usr/bin/env bash
# CI: what a player and a packager get. Installs the Release build into a
# temporary prefix and validates the desktop entry, the AppStream metadata and
# the manual pages; builds the Debian package, installs it with dpkg, and lets
# the installed runner drive a whole run from a folder outside the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
root="$(pwd)"
build="$root/build/release"
# The tree ci-release.sh left (brought up to date, or made if missing).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKRANE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
work="$(mktemp -d)"
installed=""
cleanup() {
  if [ -n "$installed" ]; then $sudo dpkg -r velkrane >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== cmake --install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/velkrane bin/velkrane-run share/man/man6/velkrane.6 share/man/man6/velkrane-run.6 \
         share/icons/hicolor/scalable/apps/org.velkrane.Velkrane.svg; do
  [ -e "$prefix/$f" ] || { echo "missing from the install: $f"; exit 1; }
done
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/org.velkrane.Velkrane.png"
  file "$icon" | grep -q "PNG image data, $size x $size," || { echo "bad icon: $icon"; exit 1; }
done
scripts/check-package.sh "$prefix"
for page in "$prefix"/share/man/man6/*.6; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  if [ -n "$warnings" ]; then
    echo "man -l $page warns:"
    echo "$warnings"
    exit 1
  fi
done
# Every option a program's --help lists is in its manual page too.
for program in velkrane velkrane-run; do
  page="$prefix/share/man/man6/$program.6"
  text="$(LC_ALL=C MANWIDTH=200 man -E ascii -l "$page" 2>/dev/null)"
  for option in $("$prefix/bin/$program" --help | grep -oE '^ +--[a-z-]+' | tr -d ' '); do
    grep -q -F -- "$option" <<<"$text" || { echo "$program(6) does not describe $option"; exit 1; }
  done
done
"$prefix/bin/velkrane" --version
for program in "$prefix"/bin/*; do
  if grep -q -F "$root" "$program"; then echo "$program names the checkout: $root"; exit 1; fi
done

echo "== cpack -G DEB and dpkg -i"
(cd "$build" && rm -f velkrane_*.deb && cpack -G DEB >/dev/null)
deb="$(ls "$build"/velkrane_*.deb)"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || { echo "the package does not depend on SDL2"; exit 1; }
dpkg-deb -f "$deb" Recommends | grep -q "speech-dispatcher | espeak-ng" ||
  { echo "the package does not recommend a speaker"; exit 1; }
scripts/check-package.sh "$prefix" "$deb"
$sudo dpkg -i "$deb"
installed=1
/usr/bin/velkrane --version

echo "== a whole autopilot run of the installed runner, outside the checkout"
mkdir "$work/run"
result="$(cd "$work/run" && /usr/bin/velkrane-run --autopilot 2,1)"
echo "$result"
grep -q "^result: completed " <<<"$result" || { echo "the installed runner did not finish the run"; exit 1; }
echo "install checks passed"
