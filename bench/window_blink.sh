#!/usr/bin/env bash
# What a blink turn of the window costs, at scale 1 and at scale 8, in one run:
# the show waits on the notice page, whose blinking words turn 4.375 times a
# second, in a window on a private Xvfb server of 5760 x 4320 (room for the
# window at scale 8). For each scale, over the same stretch of time, the CPU
# time of the program and of the X server (from /proc/PID/task/*/schedstat,
# in nanoseconds) is divided by the blink turns in it. Prints each figure,
# the share of a core the program takes, and the ratio of scale 8 to scale 1.
#
#   bench/window_blink.sh [TORVELD] [SECONDS]
#
# TORVELD defaults to build/bin/torveld, SECONDS (of measuring, at each
# scale) to 10. Exits 77 when Xvfb or xdotool is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
torveld=$(realpath "${1:-$root/build/bin/torveld}")
seconds=${2:-10}
source "$root/tests/support/xvfb_session.sh"
require_tools Xvfb xdotool

# The blink's timing: 16 frames of 70 a second for each phase.
turns_per_second=4.375

# CPU time of every thread of process $1, in nanoseconds.
cpu_ns() {
  local total=0 spent
  for task in /proc/"$1"/task/*/schedstat; do
    read -r spent _ <"$task" 2>/dev/null || continue
    total=$((total + spent))
  done
  echo "$total"
}

start_xvfb 5760x4320x24
server=$xvfb_pid

declare -A own_ms server_ms share
for scale in 1 8; do
  start_show --scale="$scale" || exit 1
  # Settled on the notice page: drawn whole once, then only its turns.
  sleep 2
  show_start=$(cpu_ns "$show_pid")
  server_start=$(cpu_ns "$server")
  started=$(date +%s%N)
  sleep "$seconds"
  show_end=$(cpu_ns "$show_pid")
  server_end=$(cpu_ns "$server")
  elapsed_ns=$(($(date +%s%N) - started))
  kill "$show_pid"
  wait "$show_pid" 2>/dev/null || true
  show_pid=
  read -r own_ms[$scale] server_ms[$scale] share[$scale] < <(awk -v own=$((show_end - show_start)) \
    -v x=$((server_end - server_start)) -v t="$elapsed_ns" -v r="$turns_per_second" \
    'BEGIN { turns = t / 1e9 * r; printf "%.4f %.4f %.4f\n", own / turns / 1e6, x / turns / 1e6, own / t * 100 }')
  echo "scale $scale: one blink turn ${own_ms[$scale]} ms of the program (${server_ms[$scale]} ms of the X server);" \
    "the program takes ${share[$scale]} % of a core while it waits"
done
awk -v a="${own_ms[1]}" -v b="${own_ms[8]}" -v xa="${server_ms[1]}" -v xb="${server_ms[8]}" \
  'BEGIN { printf "scale 8 / scale 1: %.2f for the program, %.2f with the X server (target: within 1.5)\n", b / a, (b + xb) / (a + xa) }'
