#!/usr/bin/env bash
# Runs the headless show once for every memory allocation it makes, with that
# one allocation failing. Every run must end with status 255 and either the
# start-up report (exactly "Out of memory", nothing around it) or a numbered
# report of error 7; never an abort (134) or an internal error (1). The
# allocations are counted from the start of main, over the whole show. The
# runs go side by side, a job a core (sweep.sh).
#
# Usage: out_of_memory_show.sh TORVELD FAIL_NTH_ALLOCATION_LIBRARY
set -euo pipefail

torveld=$(realpath "$1")
shim=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/sweep.sh"
# The show finds its screenshot files in the build's data folder.
cd "$work"

# How many allocations a whole show makes, none failing.
TORVELD_COUNT_ALLOCATIONS=1 LD_PRELOAD=$shim "$torveld" --display=headless </dev/null >out 2>count ||
    { echo "FAIL: the show without a failing allocation did not end with 0"; cat count; exit 1; }
total=$(sed -n 's/^allocations: //p' count)
[ "${total:-0}" -gt 10 ] || { echo "FAIL: no allocations counted"; cat count; exit 1; }

report_pattern=$'^\r\nOut of memory in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$'

# One run with allocation $1 failing, in a folder of its own; prints its
# verdict: startup, numbered, through (the last allocation only) or FAIL.
one_run() {
    local n=$1 status=0 output
    TORVELD_FAIL_ALLOCATION=$n LD_PRELOAD=$shim "$torveld" --display=headless </dev/null >out 2>err || status=$?
    output=$(cat out; echo .)
    output=${output%.}
    if [ "$n" = "$total" ] && [ "$status" = 0 ] && [ ! -s out ]; then
        # The last is the orderly end's own exception, which the C++ run-time
        # takes from its emergency pool when malloc fails: the show ends well.
        echo through
    elif [ "$status" != 255 ]; then
        echo "FAIL: allocation $n: status $status, expected 255; standard error: $(head -c 200 err | tr '\n' ' ')"
    elif [ "$output" = "Out of memory" ]; then
        echo startup
    elif [[ $output =~ $report_pattern ]]; then
        echo numbered
    else
        echo "FAIL: allocation $n: neither report on standard output: $(printf %q "$output")"
    fi
}
run_sweep one_run 1 1 "$total"

failures=0
startup=0
numbered=0
while read -r n verdict; do
    case $verdict in
        startup) startup=$((startup + 1)) ;;
        numbered) numbered=$((numbered + 1)) ;;
        through) ;;
        *) echo "$verdict"; failures=$((failures + 1)) ;;
    esac
done < <(sweep_verdicts)
echo "$total allocations ($sweep_jobs runs at once): $startup start-up reports, $numbered reports of error 7, $failures failures"
[ "$failures" = 0 ] && [ "$startup" -gt 0 ] && [ "$numbered" -gt 0 ]
