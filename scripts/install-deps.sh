#!/usr/bin/env bash
# Installs every Debian package that building, running and testing torveld
# needs, and any further packages named as arguments (scripts/fuzz.sh names
# clang's). Runs apt-get directly as root, through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libgif-dev libsixel-dev
  console-setup-linux
  libsdl2-dev libx11-dev
  tmux locales
  xvfb xdotool imagemagick x11-utils openbox
  xterm kitty libgl1-mesa-dri libglx-mesa0 fonts-dejavu-core
  valgrind libxtst-dev
  scdoc groff-base man-db bsdextrautils
  dpkg-dev lintian desktop-file-utils appstream
  "$@"
)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
