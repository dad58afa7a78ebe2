#!/usr/bin/env bash
# Installs the Debian packages Velkrane needs, when any are missing.
#   scripts/install-deps.sh           what builds and runs the game (scripts/play.sh)
#   scripts/install-deps.sh --tests   that, and what the tests, benchmarks and CI add
#   scripts/install-deps.sh [--tests] --check
#                                     installs nothing: exit 0 when all are there, 1 if not
# As root it runs apt-get itself; otherwise through sudo. The output is one line.
set -euo pipefail

# What a player needs to build the game and the headless runner and to play.
play_packages=(
  g++ cmake make pkg-config gzip
  libsdl2-dev libpng-dev zlib1g-dev
  console-setup-linux # the 8x8 font, built into the programs
  dpkg-dev file       # the Debian package (the README's Installing)
  libspeechd-dev      # speech-dispatcher's header; its library is loaded at run time
)
# What the tests, the benchmarks, the fuzzers and the CI checks add: one a line.
test_packages=(
  clang libclang-rt-14-dev # the fuzzers
  libgtest-dev libgmock-dev
  libbenchmark-dev
  desktop-file-utils appstream # the menu entry's and the metadata's validators
  man-db groff-base            # the manual pages' check
  xvfb xdotool                 # the window under a virtual display
  tidy                         # the debrief page's HTML check
  sudo                         # the install check as a user with sudo
  espeak-ng sox speech-dispatcher # speech: the fallback voice, its measure, the service
)

tests=0
check=0
for arg in "$@"; do
  case "$arg" in
  --tests) tests=1 ;;
  --check) check=1 ;;
  *)
    echo "usage: scripts/install-deps.sh [--tests] [--check]" >&2
    exit 64
    ;;
  esac
done
packages=("${play_packages[@]}")
if [ $tests -eq 1 ]; then packages+=("${test_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ $check -eq 1 ]; then [ ${#missing[@]} -eq 0 ] && exit 0 || exit 1; fi
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

self="$(realpath "$0")"
again="$self"
if [ $tests -eq 1 ]; then again+=" --tests"; fi
give_up() {
  echo "install-deps: $1" >&2
  echo "install-deps: run it once as root (su -c '$again'), or have these installed:" >&2
  echo "install-deps:   apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
}

# apt-get runs as root with no questions asked: sudo resets the environment,
# so the frontend goes on apt-get's own command line, not sudo's.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || give_up "${#missing[@]} packages are missing and sudo is not installed."
  if ! sudo -n true 2>/dev/null; then
    # Asks for the password when there is a terminal; fails at once when not.
    sudo -v || give_up "${#missing[@]} packages are missing and sudo refused (or needs a password and there is no terminal)."
  fi
  as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
fi

log="$(mktemp "${TMPDIR:-/tmp}/install-deps.XXXXXX")"
printf 'install-deps: installing %d packages (%s)...' ${#missing[@]} "${missing[*]}"
if ! { "${as_root[@]}" apt-get update -qq &&
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}"; } \
  </dev/null >"$log" 2>&1; then
  echo " failed" >&2
  tail -n 25 "$log" >&2
  echo "install-deps: apt-get failed; its whole output is in $log" >&2
  exit 1
fi
rm -f "$log"
echo " done"
