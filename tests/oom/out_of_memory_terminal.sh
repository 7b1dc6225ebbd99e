#!/usr/bin/env bash
# Runs the show in a terminal (a pseudo-terminal of its own, with keys typed
# all the time) with one memory allocation failing in each run: every
# STRIDE-th allocation of a whole show, from the first. Standard input and
# output are the terminal, so a failure's report is drawn on the screen, as
# when a user runs the show. Every run must end soundly:
#   status 255  the start-up report "Out of memory" on the terminal, or the
#               numbered report of error 7, whose copy is on standard error
#   status 2    a one-line message on standard error (a part of the terminal
#               set-up that could not be made)
#   status 0    the show ran through: the C library got by without the
#               memory it was refused (a locale, a time zone)
# never a signal, an internal error (1), an abort or a hang. A run that fails
# says which shared objects were on the failing allocation's stack.
#
# Usage: out_of_memory_terminal.sh TORVELD FAIL_NTH_ALLOCATION_LIBRARY RUN_ON_TERMINAL GRAPHICS [STRIDE]
# GRAPHICS is the --graphics choice (blocks, sixel, kitty); STRIDE is 1 (every
# allocation) unless given; TORVELD_OOM_STRIDE, when set, overrides it.
set -euo pipefail

torveld=$(realpath "$1")
shim=$(realpath "$2")
runner=$(realpath "$3")
graphics=$4
stride=${TORVELD_OOM_STRIDE:-${5:-1}}
work=$(mktemp -d)
if [ "$stride" = 1 ]; then stride_words="every one"; else stride_words="one in every $stride, from the first"; fi
trap 'rm -rf "$work"' EXIT
# The show finds its screenshot files in the build's data folder.
cd "$work"

run_show() {
    "$runner" --timeout-s=60 --env=TERM=xterm --env=LC_ALL=C.UTF-8 --env=LD_PRELOAD="$shim" "$@" \
        --screen=screen --stderr=err -- "$torveld" --display=terminal --graphics="$graphics"
}

# How many allocations a whole show makes, none failing.
ended=$(run_show --env=TORVELD_COUNT_ALLOCATIONS=1)
total=$(sed -n 's/^allocations: //p' err)
[ "$ended" = "exit 0" ] && [ "${total:-0}" -gt 10 ] ||
    { echo "FAIL: the show without a failing allocation: $ended; standard error: $(head -c 300 err)"; exit 1; }

report_pattern='Out of memory in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}'
runs=0 startup=0 numbered=0 environment=0 through=0 failures=0 in_sixel=0
for ((n = 1; n <= total; n += stride)); do
    runs=$((runs + 1))
    rm -f stack
    ended=$(run_show --env=TORVELD_FAIL_ALLOCATION="$n" --env=TORVELD_FAILED_ALLOCATION_STACK="$work/stack")
    screen_end=$(tail -c 13 screen)
    if [ "$ended" = "exit 255" ] && grep -qE "$report_pattern" err; then
        numbered=$((numbered + 1))
    elif [ "$ended" = "exit 255" ] && [ "$screen_end" = "Out of memory" ]; then
        startup=$((startup + 1))
    elif [ "$ended" = "exit 2" ] && [ "$(wc -l <err)" = 1 ] && grep -q '^torveld: ' err; then
        environment=$((environment + 1))
    elif [ "$ended" = "exit 0" ]; then
        through=$((through + 1))
    else
        failures=$((failures + 1))
        objects=$(grep -v -e fail_nth_allocation -e '^?$' stack 2>/dev/null | sed 's|.*/||' | uniq | head -4 | paste -sd ' ' || true)
        # The allocation refused was libsixel's own: the first object on the
        # stack past the failing-allocation library.
        if grep -v -e fail_nth_allocation -e '^?$' stack 2>/dev/null | head -n 1 | grep -q '/libsixel[^/]*$'; then
            in_sixel=$((in_sixel + 1))
        fi
        echo "FAIL: allocation $n: $ended (stack through: ${objects:-unknown}); standard error: $(head -c 200 err | tr '\n' ' ')"
    fi
done
echo "$graphics: $runs runs over $total allocations (${stride_words}):" \
    "$startup start-up reports, $numbered reports of error 7, $environment messages (status 2)," \
    "$through shows that ran through, $failures failures ($in_sixel of them where libsixel's own allocation was refused)"
[ "$failures" = 0 ] && [ "$numbered" -gt 0 ]
