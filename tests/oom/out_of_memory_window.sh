#!/usr/bin/env bash
# Runs the show in a window on a private Xvfb server, keys typed all the time,
# with one memory allocation failing in each run: one allocation in every
# STRIDE of a whole show's, from the first; several runs side by side, each on
# a server of its own. Runs take turns: standard output
# a file, which takes a failure's report, or /dev/null, which the window
# counts as the console, so that the report is drawn in the window and its
# copy goes to standard error. Every run must end soundly:
#   status 255  the start-up report "Out of memory" (lost in /dev/null), or the
#               numbered report of error 7, on standard output or as the copy
#   status 2    a one-line message on standard error (no window could be made)
#   status 1    only where the X library itself gives up on its connection
#               ("XIO: fatal IO error 12 (Cannot allocate memory)", or its
#               own allocation refused and too little memory left to say
#               so) and ends the program, which torveld cannot prevent
#   a crash     only where the allocation refused was the X library's own
#   or a hang   (libX11 or libxcb called malloc): it does not check what
#               malloc gives it, and may crash or abort, or lose the record
#               of a request and wait for its reply for ever (seen in
#               xcb_wait_for_reply64 under XShmQueryExtension while SDL made
#               the window); counted apart
#   status 0    the show ran through: SDL or the C library got by without the
#               memory it was refused
# never a signal, an abort or a hang of torveld's own. A run that fails says
# which shared objects were on the failing allocation's stack.
#
# Usage: out_of_memory_window.sh TORVELD FAIL_NTH_ALLOCATION_LIBRARY [STRIDE [PART/PARTS]]
# TORVELD_OOM_STRIDE, when set, overrides STRIDE (default 1). With
# PART/PARTS, only that part of the sweep's runs is made: the places PART,
# PART + PARTS, ... of its numbers, so that PARTS tests make every run between
# them (sweep.sh's parts). Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail

torveld=$(realpath "$1")
shim=$(realpath "$2")
stride=${TORVELD_OOM_STRIDE:-${3:-1}}
source "$(dirname "$0")/../support/xvfb_session.sh"
require_tools Xvfb xdotool
if [ "$stride" = 1 ]; then stride_words="every one"; else stride_words="one in every $stride, from the first"; fi

# The runs go side by side, a job a core (sweep.sh's count), each job on an
# X server of its own with its own keys: keys go to whatever window has the
# focus, and one server would give them to one show of several. At most 8
# servers, however many cores.
sweep_jobs_most=8
sweep_part=${4:-1/1}
source "$(dirname "$0")/sweep.sh"
check_sweep_part || { echo "FAIL: the sweep's part is not PART/PARTS: '$sweep_part'"; exit 1; }
displays=()
for ((j = 0; j < sweep_jobs; j++)); do
    start_xvfb 1280x1024x24
    displays+=("$DISPLAY")
    # Keys all the time, from one process: they end each pause and the
    # failure's prompt.
    (while true; do xdotool key --delay 5 --repeat 100000 x 2>/dev/null || sleep 0.05; done) &
    own_pids+=($!)
done

# Runs the show once in the current folder with the environment given,
# standard output to $output; sets ended to its status, or to "timeout"
# after 20 s. With keys typed all the time a show ends in about a second,
# even on two loaded cores; a run that hangs inside the X library (below)
# would otherwise hold its part of the sweep for a minute.
run_show() {
    ended=0
    : >out
    timeout -s KILL 20 env LD_PRELOAD="$shim" "$@" "$torveld" --display=window </dev/null >"$output" 2>err || ended=$?
    [ "$ended" = 137 ] && ended=timeout
    return 0
}

# How many allocations a whole show makes, none failing.
mkdir -p "$work/count"
cd "$work/count"
output=$PWD/out
run_show TORVELD_COUNT_ALLOCATIONS=1
total=$(sed -n 's/^allocations: //p' err | tail -n 1)
[ "$ended" = 0 ] && [ "${total:-0}" -gt 10 ] ||
    { echo "FAIL: the show without a failing allocation: $ended; standard error: $(head -c 300 err)"; exit 1; }
cd "$work"

report_pattern='Out of memory in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}'
# Whether the allocation refused was the X library's own (libX11 or libxcb
# first on its stack past the failing-allocation library): its end is then
# the X library's, whatever it managed to say.
x_library_refused() {
    grep -v -e fail_nth_allocation -e '^?$' stack 2>/dev/null | head -n 1 | grep -qE '/lib(X11|xcb)[^/]*$'
}
# One run with allocation $1 failing, in a folder of its own; prints its
# verdict. Runs take turns writing standard output to a file and to
# /dev/null, counted from the first run.
one_run() {
    local n=$1 objects
    if ((((n - 1) / stride) % 2 == 1)); then output=/dev/null; else output=$PWD/out; fi
    run_show TORVELD_FAIL_ALLOCATION="$n" TORVELD_FAILED_ALLOCATION_STACK="$PWD/stack"
    if [ "$ended" = 255 ] && grep -qE "$report_pattern" out err; then
        echo numbered
    elif [ "$ended" = 255 ] && { [ "$(cat out)" = "Out of memory" ] ||
        { [ "$output" = /dev/null ] && [ ! -s err ]; }; }; then
        echo startup
    elif [ "$ended" = 2 ] && [ "$(grep -vc '^allocations: ' err)" = 1 ] && grep -q '^torveld: ' err; then
        echo environment
    elif [ "$ended" = 1 ] && { grep -q '^XIO:  fatal IO error 12 (Cannot allocate memory)' err || x_library_refused; }; then
        echo x_library
    elif [ "$ended" = 0 ]; then
        echo through
    elif [[ $ended =~ ^(134|139|timeout)$ ]] && x_library_refused; then
        echo x_crash
    else
        objects=$(grep -v -e fail_nth_allocation -e '^?$' stack 2>/dev/null | sed 's|.*/||' | uniq | head -4 | paste -sd ' ' || true)
        echo "FAIL: allocation $n: status $ended (stack through: ${objects:-unknown}); standard error: $(head -c 200 err | tr '\n' ' ')"
    fi
}

# Job j makes the runs j, j + jobs, j + 2 jobs ... one after another on its
# own server.
mkdir -p "$work/runs"
numbers=()
place=0
for ((n = 1; n <= total; n += stride)); do
    place=$((place + 1))
    (((place - ${sweep_part%/*}) % ${sweep_part#*/} == 0)) && numbers+=("$n")
done
job_pids=()
for ((j = 0; j < sweep_jobs; j++)); do
    (
        export DISPLAY=${displays[j]}
        for ((i = j; i < ${#numbers[@]}; i += sweep_jobs)); do
            n=${numbers[i]}
            mkdir "$work/runs/$n"
            (cd "$work/runs/$n" && one_run "$n" >verdict 2>shell_messages </dev/null)
        done
    ) &
    job_pids+=($!)
done
for pid in "${job_pids[@]}"; do wait "$pid" || true; done
sweep_numbers=("${numbers[@]}")

runs=0 startup=0 numbered=0 environment=0 x_library=0 x_crashes=0 through=0 failures=0
while read -r n verdict; do
    runs=$((runs + 1))
    case $verdict in
        numbered) numbered=$((numbered + 1)) ;;
        startup) startup=$((startup + 1)) ;;
        environment) environment=$((environment + 1)) ;;
        x_library) x_library=$((x_library + 1)) ;;
        through) through=$((through + 1)) ;;
        x_crash) x_crashes=$((x_crashes + 1)) ;;
        *) failures=$((failures + 1)); echo "$verdict" ;;
    esac
done < <(sweep_verdicts)
echo "window, part $sweep_part: $runs runs over $total allocations ($stride_words, $sweep_jobs at once): $startup start-up reports," \
    "$numbered reports of error 7, $environment messages (status 2), $x_library ended by the X library (status 1)," \
    "$x_crashes crashes or hangs inside the X library, $through shows that ran through, $failures failures"
[ "$failures" = 0 ]
