#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, if any
# are missing. Uses sudo when not run as root.
set -euo pipefail
packages=(g++ clang cmake make pkg-config gzip libsdl2-dev libpng-dev zlib1g-dev
          console-setup-linux libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
          desktop-file-utils appstream man-db groff-base dpkg-dev file
          xvfb xdotool tidy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
