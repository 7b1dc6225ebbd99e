# shellcheck shell=bash
# Shared by the out-of-memory sweeps: their runs side by side, a job a core,
# each in a folder of its own. Sourced after set -euo pipefail, with work set
# to the sweep's work folder.
#
#   sweep_jobs       how many runs at once: TORVELD_OOM_JOBS where set, else
#                    sweep_jobs_per_core (1 unless the sweep set it before
#                    sourcing this file) for each core this process may run
#                    on (nproc, which follows taskset): a sweep whose runs
#                    spend most of their time in the show's own fixed waits
#                    takes more than one a core; at most sweep_jobs_most
#                    (64 unless the sweep set it), however many cores
#   run_sweep FUNCTION FIRST STEP LAST
#                    calls FUNCTION N for N = FIRST, FIRST + STEP, ... up to
#                    LAST, each with the folder $work/runs/N as its current
#                    folder, sweep_jobs of them at once; the one line each
#                    prints on standard output is its verdict (the shell's
#                    own words on a run's end, such as "Aborted", go to the
#                    folder's shell_messages)
#   sweep_verdicts   prints "N VERDICT" for every run, in the order of N
#   sweep_part       "PART/PARTS" (1/1 unless the sweep sets it, say from its
#                    command line): run_sweep makes only the runs at the
#                    places PART, PART + PARTS, PART + 2 PARTS... of the whole
#                    sweep's numbers, so that PARTS tests, each given its
#                    PART, make every run of the sweep between them, each
#                    part spread over the whole show; check_sweep_part tells
#                    whether it is well formed
#
# Every run is made and every verdict read: the sweep is the same as one run
# after another, only sooner.

sweep_jobs=${TORVELD_OOM_JOBS:-$(($(nproc) * ${sweep_jobs_per_core:-1}))}
if [ -z "${TORVELD_OOM_JOBS:-}" ] && ((sweep_jobs > ${sweep_jobs_most:-64})); then sweep_jobs=${sweep_jobs_most:-64}; fi
[[ $sweep_jobs =~ ^[1-9][0-9]*$ ]] || { echo "FAIL: TORVELD_OOM_JOBS is not a count: '$sweep_jobs'"; exit 1; }
sweep_numbers=()
sweep_part=${sweep_part:-1/1}

# Succeeds when sweep_part is "PART/PARTS" with 1 <= PART <= PARTS.
check_sweep_part() {
    [[ $sweep_part =~ ^([1-9][0-9]*)/([1-9][0-9]*)$ ]] && ((BASH_REMATCH[1] <= BASH_REMATCH[2]))
}

run_sweep() {
    local fn=$1 first=$2 step=$3 last=$4 n running=0 part parts place=0
    check_sweep_part || { echo "FAIL: the sweep's part is not PART/PARTS: '$sweep_part'"; exit 1; }
    part=${sweep_part%/*}
    parts=${sweep_part#*/}
    mkdir -p "$work/runs"
    for ((n = first; n <= last; n += step)); do
        place=$((place + 1))
        (((place - part) % parts == 0)) || continue
        if ((running >= sweep_jobs)); then
            wait -n || true
            running=$((running - 1))
        fi
        mkdir "$work/runs/$n"
        (cd "$work/runs/$n" && "$fn" "$n" >verdict 2>shell_messages </dev/null) &
        running=$((running + 1))
        sweep_numbers+=("$n")
    done
    wait
}

sweep_verdicts() {
    local n verdict
    for n in "${sweep_numbers[@]}"; do
        verdict=$(head -n 1 "$work/runs/$n/verdict" 2>/dev/null || true)
        echo "$n ${verdict:-FAIL: allocation $n: the run gave no verdict}"
    done
}
