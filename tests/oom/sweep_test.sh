#!/usr/bin/env bash
# The sweeps' runner (sweep.sh) makes every run, each in a folder of its own,
# as many at once as it says and never more, and gives every verdict in the
# order of the runs, whatever order they end in; a run that says nothing has a
# failing verdict; the shell's own words on a run's end are no verdict. The
# parts of a sweep make each of its runs once between them.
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

# The parts of a sweep make every one of its runs once between them, each
# part spread over the whole sweep; a part out of range is refused.
quiet_run() { echo "verdict $1"; }
for parts in 1 2 3 7 12; do
  made=
  for ((part = 1; part <= parts; part++)); do
    sweep_numbers=()
    sweep_part=$part/$parts
    rm -rf "$work/runs"
    run_sweep quiet_run 2 3 29
    made+=" ${sweep_numbers[*]}"
    [ "${#sweep_numbers[@]}" -le $(((10 + parts - 1) / parts)) ] ||
      fail "part $part of $parts makes ${#sweep_numbers[@]} of 10 runs: ${sweep_numbers[*]}"
  done
  made=$(tr ' ' '\n' <<<"$made" | sed '/^$/d' | sort -n | paste -sd ' ')
  [ "$made" = "2 5 8 11 14 17 20 23 26 29" ] || fail "the $parts parts made the runs $made"
done
sweep_part=2/3
sweep_numbers=()
rm -rf "$work/runs"
run_sweep quiet_run 1 1 9
[ "${sweep_numbers[*]}" = "2 5 8" ] || fail "part 2 of 3 of 1 to 9 made ${sweep_numbers[*]}, not 2 5 8"
for bad in 0/2 3/2 2 x/y 1/0; do
  sweep_part=$bad
  ! check_sweep_part || fail "the part '$bad' is taken"
  refused=$( (run_sweep quiet_run 1 1 3) ) && fail "run_sweep ran the part '$bad'"
  [[ $refused == "FAIL: the sweep's part is not PART/PARTS: '$bad'" ]] || fail "the part '$bad': '$refused'"
done
[ "$failures" = 0 ] || exit 1
echo "every run made, at most 3 at once, every verdict in the order of the runs; the parts of a sweep make every run once"
