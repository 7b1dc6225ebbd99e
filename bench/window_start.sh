#!/usr/bin/env bash
# The window's start beside a bare X client's, on a private Xvfb server of
# 1920 x 1080 with no window manager: the time from starting
# `torveld --display=window`, and `torveld` choosing the window itself, to
# the first drawing (the notice page), and from starting `xmessage` (Xaw's
# smallest program, a box of text) to its own, in turns
# (bench/window_start/, torveld_window_start). Between them, the floor that
# SDL2 sets: torveld_sdl_floor, the least an SDL2 program does to fill a
# window, at the show's size on this desktop (1440 x 1080) and at 64 x 32.
# Target: the show's at most 1.1 times xmessage's.
#
#   bench/window_start.sh [BUILD_DIR] [RUNS]     (default: build, 21)
#
# Exits 77 when Xvfb or xmessage is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${2:-21}
torveld=$build/bin/torveld
source "$root/tests/support/xvfb_session.sh"
require_tools Xvfb xmessage
start_xvfb 1920x1080x24
cd "$run_dir"
floor=$build/bin/torveld_sdl_floor
"$build/bin/torveld_window_start" "$runs" "$torveld" --display=window -- "$torveld" -- "$floor" 1440 1080 -- \
  "$floor" 64 32 -- xmessage "torveld"
