#!/usr/bin/env bash
# The window's start beside a bare X client's, on a private Xvfb server of
# 1920 x 1080 with no window manager: the time from starting
# `torveld --display=window` to its first drawing, and from starting
# `xmessage` (Xaw's smallest program, a box of text) to its own, in turns
# (bench/window_start/, torveld_window_start). Target: the show's at most 1.1
# times xmessage's.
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
"$build/bin/torveld_window_start" "$runs" "$torveld" --display=window -- xmessage "torveld"
