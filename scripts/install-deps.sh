#!/usr/bin/env bash
# Installs every Debian package that building, running and testing torveld
# needs (the web page's too: emscripten, and headless Chromium with Python's
# DevTools client for its tests), and any further packages named as
# arguments (scripts/fuzz.sh names clang's). Runs apt-get directly as root,
# through sudo otherwise.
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

# The web page's: its compiler, and headless Chromium with Python's DevTools
# client and a PNG reader for its tests. A machine that cannot have them
# still builds and tests everything else; scripts/test.sh then says SKIP.
web_packages=(emscripten chromium-headless-shell python3-websocket python3-pil)

# What the recording is checked and measured against: ffmpeg runs the
# README's video recipe, optipng and gifsicle are the benchmark's peers for
# the PNG and GIF files. Without them that test and those figures say SKIP.
recording_peer_packages=(ffmpeg optipng gifsicle)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
updated=0

# Installs those of the named packages that are not installed yet.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ "$updated" -eq 0 ]; then
    "${sudo[@]}" apt-get update -qq
    updated=1
  fi
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"
install_missing "${recording_peer_packages[@]}" ||
  echo "install-deps.sh: the recording's peer tools (${recording_peer_packages[*]}) could not be installed" >&2
install_missing "${web_packages[@]}" ||
  echo "install-deps.sh: the web page's packages (${web_packages[*]}) could not be installed" >&2
