#!/usr/bin/env bash
# Measures what the show costs while it waits and how exactly it keeps time,
# for each display back end, and prints the figures:
#   - CPU time per second of pause with no key (target: under 0.5 % of a core);
#   - how late each pause ends after its deadline with no key (p99 under 2 ms);
#   - how long after a key press the pause returns (p99 under 2 ms);
#   - the time from process start to the first page;
#   - the peak memory of a whole show.
# The terminal is measured on a pseudo-terminal made for it; the headless back
# end on its virtual clock. Takes about two minutes; --quick takes seconds.
# Arguments are passed on to torveld_latency (see bench/latency/latency_main.cpp),
# for example --display=terminal or --key-presses=1000.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset normal >/dev/null && cmake --build --preset normal --target torveld_latency >/dev/null)
exec "$root/build/bin/torveld_latency" "$@"
