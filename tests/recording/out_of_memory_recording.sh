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
# runs), from the first; STRIDE may be given.
#
# Usage: out_of_memory_recording.sh TORVELD FAIL_NTH_ALLOCATION_LIBRARY [STRIDE]
set -uo pipefail
torveld=$(realpath "$1")
shim=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The preloaded malloc for the program alone, not for the timeout around it.
run() {
  rm -rf "$work/record"
  timeout -s KILL 60 env LD_PRELOAD="$shim" "$@" "$torveld" --display=headless --record="$work/record" </dev/null >out 2>err
}
run TORVELD_COUNT_ALLOCATIONS=1 || { echo "FAIL: the recorded show without a failing allocation did not end with 0"; cat err; exit 1; }
total=$(sed -n 's/^allocations: //p' err)
[ "${total:-0}" -gt 100 ] || { echo "FAIL: no allocations counted"; cat err; exit 1; }
stride=${3:-$(( (total + 119) / 120 ))}

report_pattern=$'^\r\nOut of memory in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$'
failures=0 tried=0 reports=0 stopped=0 through=0
for n in $(seq 1 "$stride" "$total"); do
  tried=$((tried + 1))
  status=0
  run TORVELD_FAIL_ALLOCATION="$n" || status=$?
  output=$(cat out; echo .)
  output=${output%.}
  problem=
  if grep -q "bad_alloc" err; then
    problem="the run-time's words for it"
  elif [ "$status" = 255 ] && { [ "$output" = "Out of memory" ] || [[ $output =~ $report_pattern ]]; }; then
    reports=$((reports + 1))
  elif [ "$status" = 2 ] && [ -z "$output" ] && grep -qE "^torveld: recording into '.*' stopped: (.*: )?out of memory$" err; then
    stopped=$((stopped + 1))
  elif [ "$status" = 0 ] && [ -z "$output" ]; then
    through=$((through + 1))
  else
    problem="status $status"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: allocation $n of $total: $problem; standard output $(printf %q "$(head -c 120 out)"), standard error: $(head -c 300 err)"
    failures=$((failures + 1))
  fi
done
echo "$tried of $total allocations (every $stride-th): $reports reports of the show, $stopped recordings stopped," \
     "$through runs through, $failures failures"
[ "$failures" = 0 ] && [ "$stopped" -gt 0 ]
