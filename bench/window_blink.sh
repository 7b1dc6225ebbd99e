#!/usr/bin/env bash
# What a blink turn of the window costs, at scale 1 and at scale 8, measured
# in turns in one run: the show waits on the notice page, whose blinking
# words turn 4.375 times a second, once at each scale, each in a window on a
# private Xvfb server of its own of 5760 x 4320 (room for the window at scale
# 8; a server of its own, so that neither window covers the other and each
# server's CPU time is that of one show). Both run side by side; the rounds
# then measure scale 1 and scale 8 one after the other, the order changing
# every round, each over the same stretch of time, a whole number of blink
# periods long (so that each holds exactly that many turns, wherever the
# blink's phase lies): the CPU time of the program and of its X server (from
# /proc/PID/task/*/schedstat, in nanoseconds) divided by those turns. Prints
# each scale's median and range, the share of a core the program takes, and
# the ratio of scale 8 to scale 1: the median of the rounds' ratios and their
# range, and the ratio of all the rounds' CPU time together.
#
#   bench/window_blink.sh [TORVELD] [SECONDS] [ROUNDS]
#
# TORVELD defaults to build/bin/torveld, SECONDS (of measuring, at each
# scale, over all rounds; each round at least one blink period) to 10,
# ROUNDS to 10. Exits 77 when Xvfb or xdotool
# is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
torveld=$(realpath "${1:-$root/build/bin/torveld}")
seconds=${2:-10}
rounds=${3:-10}
source "$root/tests/support/xvfb_session.sh"
require_tools Xvfb xdotool

# The blink's timing: 16 frames of 70 a second for each phase. A slice is a
# whole number of turns.
turns_per_second=4.375
turns_per_slice=$(awk -v s="$seconds" -v r="$rounds" -v t="$turns_per_second" \
  'BEGIN { n = int(s / r * t + 0.5); print (n < 1 ? 1 : n) }')
slice=$(awk -v n="$turns_per_slice" -v t="$turns_per_second" 'BEGIN { printf "%.6f", n / t }')

# CPU time of every thread of process $1, in nanoseconds.
cpu_ns() {
  local total=0 spent
  for task in /proc/"$1"/task/*/schedstat; do
    read -r spent _ <"$task" 2>/dev/null || continue
    total=$((total + spent))
  done
  echo "$total"
}

declare -A show server
for scale in 1 8; do
  start_xvfb 5760x4320x24
  server[$scale]=$xvfb_pid
  start_show --scale="$scale" || exit 1
  show[$scale]=$show_pid
  own_pids+=("$show_pid")
  show_pid=
done
# Settled on the notice page: drawn whole once, then only its turns.
sleep 2

# One slice of scale $1: the program's and the X server's milliseconds per
# turn, and the program's share of a core in per cent.
measure() {
  local scale=$1 show_start server_start started show_end server_end elapsed_ns
  show_start=$(cpu_ns "${show[$scale]}")
  server_start=$(cpu_ns "${server[$scale]}")
  started=$(date +%s%N)
  sleep "$slice"
  show_end=$(cpu_ns "${show[$scale]}")
  server_end=$(cpu_ns "${server[$scale]}")
  elapsed_ns=$(($(date +%s%N) - started))
  awk -v own=$((show_end - show_start)) -v x=$((server_end - server_start)) -v t="$elapsed_ns" \
    -v turns="$turns_per_slice" \
    'BEGIN { printf "%.5f %.5f %.5f\n", own / turns / 1e6, x / turns / 1e6, own / t * 100 }'
}

samples="$work/samples"
: >"$samples"
for round in $(seq "$rounds"); do
  order="1 8"
  [ $((round % 2)) -eq 0 ] && order="8 1"
  declare -A got=()
  for scale in $order; do got[$scale]=$(measure "$scale"); done
  echo "$round 1 ${got[1]}" >>"$samples"
  echo "$round 8 ${got[8]}" >>"$samples"
done

# Medians and ranges of the rounds (columns: round, scale, program ms, X
# server ms, share of a core).
python3 - "$samples" "$turns_per_slice" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
by = {s: [(float(r[2]), float(r[3]), float(r[4])) for r in rows if r[1] == s] for s in ("1", "8")}
def fig(values):
    return "%.4f (%.4f-%.4f)" % (statistics.median(values), min(values), max(values))
for s in ("1", "8"):
    own = [v[0] for v in by[s]]; x = [v[1] for v in by[s]]; share = [v[2] for v in by[s]]
    print("scale %s: one blink turn %s ms of the program, %s ms of the X server; the program takes %s %% of a core"
          % (s, fig(own), fig(x), fig(share)))
alone = [b[0] / a[0] for a, b in zip(by["1"], by["8"])]
both = [(b[0] + b[1]) / (a[0] + a[1]) for a, b in zip(by["1"], by["8"])]
def total(s, with_server):
    return sum(v[0] + (v[1] if with_server else 0) for v in by[s])
print("scale 8 / scale 1 over %d rounds of %s turns: %.2f (%.2f-%.2f) for the program, %.2f (%.2f-%.2f) with the X server"
      " (target: within 1.5); all rounds together: %.2f for the program, %.2f with the X server"
      % (len(alone), sys.argv[2], statistics.median(alone), min(alone), max(alone),
         statistics.median(both), min(both), max(both), total("8", False) / total("1", False),
         total("8", True) / total("1", True)))
PY
