#!/usr/bin/env bash
# Builds the fuzz targets with clang (address and undefined-behaviour
# sanitizers) and runs them all at once, each for the given number of seconds
# (default 600). The committed seeds of fuzz/corpus/<what>/ start each run; the
# inputs it finds go to build-fuzz/corpus/<what>/. A crashing input is written
# to fuzz/regressions/<what>/, where CTest replays it from then on.
#
#   scripts/fuzz.sh [-h|--help] [SECONDS] [TARGET...]
#
# TARGET is one of print_text, draw_path, drawing, image, terminal_keys (all
# of them by default). It installs clang (scripts/install-deps.sh --for=fuzz)
# and says in one line what it does; the build's output is shown only when it
# fails (status 1). Status 1 also when a target found a crash.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

read_only_help "$@"
set -- "${arguments[@]}"
seconds=${1:-600}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "$script_name: SECONDS is a whole number of seconds, not '$(visible "$seconds")' (try '$script_name --help')" >&2
  exit 2
fi
shift || true
known_targets=(print_text draw_path drawing image terminal_keys terminal_pictures)
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${known_targets[@]}")
for what in "${targets[@]}"; do
  if [[ " ${known_targets[*]} " != *" $what "* ]]; then
    echo "$script_name: no fuzz target '$(visible "$what")' (choose from ${known_targets[*]})" >&2
    exit 2
  fi
done

"$root/scripts/install-deps.sh" --for=fuzz
cd "$root"
say "building the fuzz targets in build-fuzz/ with clang"
quietly cmake --preset fuzz
quietly cmake --build --preset fuzz -j "$(build_jobs)"
say "fuzzing ${targets[*]} for $seconds s each, all at once"

pids=()
for what in "${targets[@]}"; do
  exe="$root/build-fuzz/bin/fuzz_$what"
  [ -x "$exe" ] || { echo "$script_name: the build made no $exe" >&2; exit 1; }
  mkdir -p "$root/build-fuzz/corpus/$what" "$root/fuzz/regressions/$what"
  ( cd "$root/fuzz/regressions/$what" &&
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "$root/build-fuzz/corpus/$what" "$root/fuzz/corpus/$what" >"$root/build-fuzz/fuzz_$what.log" 2>&1 ) &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then status=1; echo "fuzz_${targets[$i]}: found a crash (see build-fuzz/fuzz_${targets[$i]}.log)"; fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$root/build-fuzz/fuzz_${targets[$i]}.log" |
    sed "s/^/fuzz_${targets[$i]}: /"
done
exit $status
