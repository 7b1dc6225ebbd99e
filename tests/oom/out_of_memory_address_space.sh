#!/usr/bin/env bash
# Runs the show in a terminal (a pseudo-terminal of its own, keys typed all
# the time) under a limit on its address space (ulimit -v), from a limit too
# low to load the program up, in steps, to the first limit at which the show
# runs through. Where memory runs out while the terminal is being set up (the
# character set's conversion, whose module iconv cannot map then), the run
# must give the start-up "Out of memory" report and status 255, never a
# message that blames a missing conversion (status 2). At least one run must
# give that report, so that the sweep went through the start.
#
# Usage: out_of_memory_address_space.sh TORVELD RUN_ON_TERMINAL
set -euo pipefail

torveld=$(realpath "$1")
runner=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

step_kib=10
runs=0 startup=0 failures=0 through=0
for ((limit = 3000; limit <= 40000; limit += step_kib)); do
    runs=$((runs + 1))
    ended=$("$runner" --timeout-s=60 --env=TERM=xterm --env=LC_ALL=C.UTF-8 --screen=screen --stderr=err -- \
        bash -c 'ulimit -v "$1" && exec "$2" --display=terminal --graphics=blocks' limit "$limit" "$torveld")
    if grep -q 'iconv' err || [ "$ended" = "exit 2" ]; then
        failures=$((failures + 1))
        echo "FAIL: ulimit -v $limit: $ended; standard error: $(head -c 200 err | tr '\n' ' ')"
    fi
    if [ "$ended" = "exit 255" ] && [ "$(tail -c 13 screen)" = "Out of memory" ]; then
        startup=$((startup + 1))
    fi
    if [ "$ended" = "exit 0" ]; then
        through=1
        break
    fi
done
echo "$runs runs from ulimit -v 3000 in steps of $step_kib KiB: $startup start-up reports, $failures failures," \
    "the show ran through at the last: $through"
[ "$failures" = 0 ] && [ "$startup" -gt 0 ] && [ "$through" = 1 ]
