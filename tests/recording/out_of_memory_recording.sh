#!/usr/bin/env bash
# The headless show recorded with --record, once for each of a spread of its
# memory allocations, with that one allocation failing (the preloaded malloc
# of tests/oom). Every run must end in one of three ways:
#   - the show's own report of memory running out (status 255: the start-up
#     report "Out of memory", or a numbered report of error 7);
#   - the recording stopped, in words: status 2 and "recording into '…'
#     stopped: … out of memory" on standard error, the show run through;
#   - status 0, where the allocation was one the program can do without.
# Never the C++ run-time's own words for it (std::bad_alloc), an internal
# error, an abort or a crash. Every STRIDE-th allocation is tried (about 120
# runs), from the first; STRIDE may be given (auto: that one). The runs go
# side by side, a job a core (tests/oom/sweep.sh). With PART/PARTS, only that
# part of the sweep's runs is made (sweep.sh), and its runs must hold a
# recording stopped of their own.
#
# Usage: out_of_memory_recording.sh TORVELD FAIL_NTH_ALLOCATION_LIBRARY [STRIDE|auto [PART/PARTS]]
set -uo pipefail
torveld=$(realpath "$1")
shim=$(realpath "$2")
sweep_part=${4:-1/1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../oom/sweep.sh"
cd "$work"

# The preloaded malloc for the program alone, not for the timeout around it;
# the recording in the current folder.
run() {
  rm -rf record
  timeout -s KILL 60 env LD_PRELOAD="$shim" "$@" "$torveld" --display=headless --record="$PWD/record" </dev/null >out 2>err
}
run TORVELD_COUNT_ALLOCATIONS=1 || { echo "FAIL: the recorded show without a failing allocation did not end with 0"; cat err; exit 1; }
total=$(sed -n 's/^allocations: //p' err)
[ "${total:-0}" -gt 100 ] || { echo "FAIL: no allocations counted"; cat err; exit 1; }
stride=${3:-auto}
[ "$stride" != auto ] || stride=$(( (total + 119) / 120 ))

report_pattern=$'^\r\nOut of memory in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$'
# One run with allocation $1 failing, in a folder of its own; prints its
# verdict: report, stopped, through, or FAIL with what it saw.
one_run() {
  local n=$1 status=0 output
  run TORVELD_FAIL_ALLOCATION="$n" || status=$?
  rm -rf record
  output=$(cat out; echo .)
  output=${output%.}
  if grep -q "bad_alloc" err; then
    problem "the run-time's words for it"
  elif [ "$status" = 255 ] && { [ "$output" = "Out of memory" ] || [[ $output =~ $report_pattern ]]; }; then
    echo report
  elif [ "$status" = 2 ] && [ -z "$output" ] && grep -qE "^torveld: recording into '.*' stopped: (.*: )?out of memory$" err; then
    echo stopped
  elif [ "$status" = 0 ] && [ -z "$output" ]; then
    echo through
  else
    problem "status $status"
  fi
}
problem() {
  echo "FAIL: allocation $n of $total: $1; standard output $(printf %q "$(head -c 120 out)"), standard error: $(head -c 300 err | tr '\n' ' ')"
}
run_sweep one_run 1 "$stride" "$total"

failures=0 tried=0 reports=0 stopped=0 through=0
while read -r n verdict; do
  tried=$((tried + 1))
  case $verdict in
    report) reports=$((reports + 1)) ;;
    stopped) stopped=$((stopped + 1)) ;;
    through) through=$((through + 1)) ;;
    *) echo "$verdict"; failures=$((failures + 1)) ;;
  esac
done < <(sweep_verdicts)
echo "part $sweep_part: $tried of $total allocations (every $stride-th, $sweep_jobs at once): $reports reports of the show, $stopped recordings stopped," \
     "$through runs through, $failures failures"
[ "$failures" = 0 ] && [ "$stopped" -gt 0 ]
