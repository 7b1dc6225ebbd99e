#!/usr/bin/env bash
# The sweeps' runner (sweep.sh) makes every run, each in a folder of its own,
# as many at once as it says and never more, and gives every verdict in the
# order of the runs, whatever order they end in; a run that says nothing has a
# failing verdict; the shell's own words on a run's end are no verdict.
#
# Usage: sweep_test.sh
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TORVELD_OOM_JOBS=3
source "$(dirname "$0")/sweep.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Each run notes that it started and ended, and ends later the earlier it
# is, so that they end out of order; run 8 says nothing, run 9 is killed.
one_run() {
  local n=$1
  echo "start $n" >>"$work/events"
  sleep "0.$((10 - n))"
  echo "end $n" >>"$work/events"
  [ "$n" = 8 ] && return 0
  [ "$n" = 9 ] && { echo "verdict $n in $(basename "$PWD")"; kill -KILL $BASHPID; }
  echo "verdict $n in $(basename "$PWD")"
}
run_sweep one_run 1 2 9
verdicts=$(sweep_verdicts | paste -sd ';')
expected="1 verdict 1 in 1;3 verdict 3 in 3;5 verdict 5 in 5;7 verdict 7 in 7;9 verdict 9 in 9"
[ "$verdicts" = "$expected" ] || fail "the verdicts are '$verdicts', not '$expected'"
run_sweep one_run 8 1 8
[ "$(sweep_verdicts | tail -n 1)" = "8 FAIL: allocation 8: the run gave no verdict" ] ||
  fail "a run that said nothing: '$(sweep_verdicts | tail -n 1)'"
most=$(awk '/^start/ {now++; if (now > most) most = now} /^end/ {now--} END {print most}' "$work/events")
[ "$most" = 3 ] || fail "$most runs at once, not 3"
[ "$failures" = 0 ] || exit 1
echo "every run made, at most 3 at once, every verdict in the order of the runs"
