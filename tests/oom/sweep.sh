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
#
# Every run is made and every verdict read: the sweep is the same as one run
# after another, only sooner.

sweep_jobs=${TORVELD_OOM_JOBS:-$(($(nproc) * ${sweep_jobs_per_core:-1}))}
if [ -z "${TORVELD_OOM_JOBS:-}" ] && ((sweep_jobs > ${sweep_jobs_most:-64})); then sweep_jobs=${sweep_jobs_most:-64}; fi
[[ $sweep_jobs =~ ^[1-9][0-9]*$ ]] || { echo "FAIL: TORVELD_OOM_JOBS is not a count: '$sweep_jobs'"; exit 1; }
sweep_numbers=()

run_sweep() {
    local fn=$1 first=$2 step=$3 last=$4 n running=0
    mkdir -p "$work/runs"
    for ((n = first; n <= last; n += step)); do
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
