#!/usr/bin/env bash
# Builds the fuzz targets with clang (address and undefined-behaviour
# sanitizers) and runs them all at once, each for the given number of seconds
# (default 600). The committed seeds of fuzz/corpus/<what>/ start each run; the
# inputs it finds go to build-fuzz/corpus/<what>/. A crashing input is written
# to fuzz/regressions/<what>/, where CTest replays it from then on.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(print_text draw_path drawing image terminal_keys terminal_pictures)

"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
(cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz >/dev/null)

pids=()
for what in "${targets[@]}"; do
  exe="$root/build-fuzz/bin/fuzz_$what"
  [ -x "$exe" ] || { echo "no fuzz target $what" >&2; exit 2; }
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
