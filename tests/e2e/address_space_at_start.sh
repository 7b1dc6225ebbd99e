#!/usr/bin/env bash
# Starts the program under a limit on its address space (ulimit -v, in a
# subshell), in steps from a limit too low for the loader to map the
# libraries to the first at which the show runs through: headless, in a
# terminal (a pseudo-terminal of its own) and for --help. Every run must end
# in one of the ways the program promises: the loader's own refusal (127,
# before any of the program runs), the start-up report (exactly "Out of
# memory" on standard output) or a numbered report of error 7, both with
# status 255, or the show run through (0). Never a signal (an abort, 134,
# when the C++ run-time finds no memory to throw std::bad_alloc with), an
# internal error, nor "terminate called" on standard error. At least one run
# must give the start-up report, and the last must run through, so that the
# steps went across the start.
#
# Usage: address_space_at_start.sh TORVELD RUN_ON_TERMINAL
set -euo pipefail

torveld=$(realpath "$1")
runner=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

report_pattern=$'^(\r\n)?Out of memory in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}(\r\n)?$'
step_kib=10
failures=0

# Runs the program one way ($1: headless or help) under a limit of $2 KiB,
# its output in out and err; prints how it ended.
run_direct() {
    local how=$1 limit=$2 status=0
    case $how in
        headless) (ulimit -v "$limit" && exec "$torveld" --display=headless) </dev/null >out 2>err || status=$? ;;
        help) (ulimit -v "$limit" && exec "$torveld" --help) </dev/null >out 2>err || status=$? ;;
    esac
    echo "exit $status"
}
run_terminal() {
    local limit=$1
    "$runner" --timeout-s=60 --env=TERM=xterm --env=LC_ALL=C.UTF-8 --screen=out --stderr=err -- \
        bash -c 'ulimit -v "$1" && exec "$2" --display=terminal --graphics=blocks' limit "$limit" "$torveld"
}

# One sweep, in a folder of its own; prints its failures and a summary, and
# ends with 1 when any run failed.
sweep() {
    local how=$1 startup=0 through=0 runs=0 failures=0 limit ended output verdict
    mkdir "$work/$how"
    cd "$work/$how"
    for ((limit = 6000; limit <= 40000; limit += step_kib)); do
        runs=$((runs + 1))
        if [ "$how" = terminal ]; then ended=$(run_terminal "$limit"); else ended=$(run_direct "$how" "$limit"); fi
        output=$(cat out; echo .)
        output=${output%.}
        verdict=""
        case $ended in
            "exit 0") through=1 ;;
            "exit 127") grep -q -e 'error while loading shared libraries' -e 'cannot allocate TLS' err ||
                verdict="status 127 without the loader's message" ;;
            "exit 255")
                # On the terminal the screen holds the show's own codes
                # before the report: only its end is read.
                if [ "$output" = "Out of memory" ] || [ "${output: -13}" = "Out of memory" ]; then
                    startup=$((startup + 1))
                elif [ "$how" != terminal ] && ! [[ $output =~ $report_pattern ]]; then
                    verdict="status 255 with neither report: $(printf %q "$output" | head -c 200)"
                fi ;;
            *) verdict="$ended" ;;
        esac
        grep -q 'terminate called' err && verdict="${verdict:+$verdict; }'terminate called' on standard error"
        if [ -n "$verdict" ]; then
            failures=$((failures + 1))
            echo "FAIL: $how, ulimit -v $limit: $verdict; standard error: $(head -c 200 err | tr '\n' ' ')"
        fi
        [ "$through" = 1 ] && break
    done
    echo "$how: $runs runs from ulimit -v 6000 in steps of $step_kib KiB, $startup start-up reports," \
        "through at the last: $through"
    if [ "$startup" = 0 ]; then
        failures=$((failures + 1))
        echo "FAIL: $how: no run gave the start-up report: the steps never crossed the start"
    fi
    [ "$through" = 1 ] || { failures=$((failures + 1)); echo "FAIL: $how never ran through up to 40000 KiB"; }
    [ "$failures" = 0 ]
}

# The three sweeps side by side; each one's lines together.
pids=()
for how in headless terminal help; do
    sweep "$how" >"$work/$how.log" 2>&1 &
    pids+=($!)
done
for i in 0 1 2; do wait "${pids[i]}" || failures=$((failures + 1)); done
cat "$work/headless.log" "$work/terminal.log" "$work/help.log"
[ "$failures" = 0 ]
