#!/usr/bin/env bash
# The CPU time of the whole show in a window: on a private Xvfb server of
# 1024 x 768 with no window manager, `torveld --display=window` is run to its
# end RUNS times, a space typed into its window every 50 ms (each ending a
# pause), and the task-clock of the program and its children (perf stat) is
# taken. Prints the median and range in milliseconds. With --profile, one
# more run is recorded with `perf record -g` into perf.data in the current
# folder, for `perf report --no-children --sort dso,sym`.
#
#   bench/window_show_cpu.sh [--profile] [TORVELD] [RUNS]   (default: build/bin/torveld, 7)
#
# Exits 77 when Xvfb, xdotool or perf is missing.
set -euo pipefail
profile=no
if [ "${1:-}" = --profile ]; then profile=yes; shift; fi
root=$(cd "$(dirname "$0")/.." && pwd)
torveld=$(realpath "${1:-$root/build/bin/torveld}")
runs=${2:-7}
here=$(pwd)
source "$root/tests/support/xvfb_session.sh"
require_tools Xvfb xdotool perf
start_xvfb 1024x768x24

# Runs the show under the command given, typing a space every 50 ms until it
# has ended.
run_typed() {
  (cd "$run_dir" && exec "$@" "$torveld" --display=window </dev/null >/dev/null 2>&1) &
  local pid=$! window=
  wait_for 10 eval 'window=$(xdotool search --onlyvisible --name "^torveld\$" 2>/dev/null | head -n 1); [ -n "$window" ]' ||
    { fail "no window"; exit 1; }
  while kill -0 "$pid" 2>/dev/null; do
    xdotool key --window "$window" space 2>/dev/null || true
    sleep 0.05
  done
  wait "$pid" || true
}

for _ in $(seq "$runs"); do
  run_typed perf stat -x, -e task-clock -o "$work/stat"
  awk -F, '/task-clock/ { print $1 }' "$work/stat" >>"$work/times"
done
sort -n "$work/times" | awk '{ t[NR] = $1 } END { printf "whole show in a window: %.1f ms of CPU (median of %d; %.1f-%.1f)\n", t[int((NR + 1) / 2)], NR, t[1], t[NR] }'
if [ "$profile" = yes ]; then
  run_typed perf record -q -F 20000 -g -o "$here/perf.data"
  echo "profile: $here/perf.data"
fi
