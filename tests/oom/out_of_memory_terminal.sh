#!/usr/bin/env bash
# Runs the show in a terminal (a pseudo-terminal of its own that answers the
# show's questions, a key typed each time the show waits for one) with one
# memory allocation failing in each run: every STRIDE-th allocation of a
# whole show, from the first. The runs go side by side, a job a core
# (sweep.sh). Standard input and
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
# Usage: out_of_memory_terminal.sh TORVELD FAIL_NTH_ALLOCATION_LIBRARY RUN_ON_TERMINAL GRAPHICS [STRIDE [PART/PARTS]]
# GRAPHICS is the --graphics choice (blocks, sixel, kitty); STRIDE is 1 (every
# allocation) unless given; TORVELD_OOM_STRIDE, when set, overrides it. With
# PART/PARTS, only that part of the sweep's runs is made (sweep.sh), and its
# runs must hold a numbered report of their own.
set -euo pipefail

torveld=$(realpath "$1")
shim=$(realpath "$2")
runner=$(realpath "$3")
graphics=$4
stride=${TORVELD_OOM_STRIDE:-${5:-1}}
sweep_part=${6:-1/1}
work=$(mktemp -d)
if [ "$stride" = 1 ]; then stride_words="every one"; else stride_words="one in every $stride, from the first"; fi
trap 'rm -rf "$work"' EXIT
# A run that ends in a numbered report spends some 100 ms of its 110 in the
# show's own waits, which no key ends: four runs a core keep the cores busy.
sweep_jobs_per_core=4
source "$(dirname "$0")/sweep.sh"
# The show finds its screenshot files in the build's data folder.
cd "$work"

run_show() {
    "$runner" --timeout-s=60 --keys-when-waiting --answers="$answers" --env=TERM=xterm --env=LC_ALL=C.UTF-8 --env=LD_PRELOAD="$shim" "$@" \
        --screen=screen --stderr=err -- "$torveld" --display=terminal --graphics="$graphics"
}

# The terminal answers the show's questions as one that shows the pictures
# asked for, so that no run waits for answers that will not come.
case $graphics in
    blocks) answers=text ;;
    *) answers=$graphics ;;
esac

# How many allocations a whole show makes, none failing.
ended=$(run_show --env=TORVELD_COUNT_ALLOCATIONS=1)
total=$(sed -n 's/^allocations: //p' err)
[ "$ended" = "exit 0" ] && [ "${total:-0}" -gt 10 ] ||
    { echo "FAIL: the show without a failing allocation: $ended; standard error: $(head -c 300 err)"; exit 1; }

report_pattern='Out of memory in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}'

# One run with allocation $1 failing, in a folder of its own; prints its
# verdict: numbered, startup, environment, through, or FAIL with what it saw.
one_run() {
    local n=$1 ended screen_end objects first_object
    ended=$(run_show --env=TORVELD_FAIL_ALLOCATION="$n" --env=TORVELD_FAILED_ALLOCATION_STACK="$PWD/stack")
    screen_end=$(tail -c 13 screen)
    rm -f screen
    if [ "$ended" = "exit 255" ] && grep -qE "$report_pattern" err; then
        echo numbered
    elif [ "$ended" = "exit 255" ] && [ "$screen_end" = "Out of memory" ]; then
        echo startup
    elif [ "$ended" = "exit 2" ] && [ "$(wc -l <err)" = 1 ] && grep -q '^torveld: ' err; then
        echo environment
    elif [ "$ended" = "exit 0" ]; then
        echo through
    else
        objects=$(grep -v -e fail_nth_allocation -e '^?$' stack 2>/dev/null | sed 's|.*/||' | uniq | head -4 | paste -sd ' ' || true)
        echo "FAIL: allocation $n: $ended (stack through: ${objects:-unknown}); standard error: $(head -c 200 err | tr '\n' ' ')"
    fi
}
run_sweep one_run 1 "$stride" "$total"

runs=0 startup=0 numbered=0 environment=0 through=0 failures=0
while read -r n verdict; do
    runs=$((runs + 1))
    case $verdict in
        numbered) numbered=$((numbered + 1)) ;;
        startup) startup=$((startup + 1)) ;;
        environment) environment=$((environment + 1)) ;;
        through) through=$((through + 1)) ;;
        *) failures=$((failures + 1)); echo "$verdict" ;;
    esac
done < <(sweep_verdicts)
echo "$graphics, part $sweep_part: $runs runs over $total allocations (${stride_words}, $sweep_jobs at once):" \
    "$startup start-up reports, $numbered reports of error 7, $environment messages (status 2)," \
    "$through shows that ran through, $failures failures"
[ "$failures" = 0 ] && [ "$numbered" -gt 0 ]
