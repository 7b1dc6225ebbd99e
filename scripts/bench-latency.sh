#!/usr/bin/env bash
# Measures what the show costs while it waits and how exactly it keeps time,
# for each display back end, and prints each figure beside the machine's own
# floor measured in the same run:
#   - CPU time per second of pause with no key (target: under 0.5 % of a core);
#   - how late each pause ends after its deadline with no key, beside a bare
#     timed sleep;
#   - how long after a key press the pause returns, beside a bare read of a
#     key;
#   - the time from process start to the first page, beside a bare start of
#     a program;
#   - the peak memory of a whole show.
# The terminal is measured on a pseudo-terminal made for it; the window on a
# private Xvfb server; the headless back end on its virtual clock. Takes
# about two minutes; --quick takes seconds.
#
#   scripts/bench-latency.sh [-h|--help] [--] [OPTION]...
#
# Every OPTION is passed on to the harness, build/bin/torveld_latency (see
# bench/latency/latency_main.cpp): --display=LIST (terminal, window,
# headless), --page=notice|map, --quick, --idle-pauses=N, --idle-pause-s=S,
# --late-pauses=N, --key-presses=N, --starts=N, --torveld=PATH; a value may
# also follow its option as the next word. It installs what it needs
# (scripts/install-deps.sh --for=bench), builds the harness with the show
# and its screenshot files, saying so in one line (the build's output is
# shown only when it fails, status 1), and ends with the harness's status.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

# Only the words before a "--" are looked at for -h or --help.
harness_options=()
while [ "$#" -gt 0 ]; do
  case $1 in
    --) shift; harness_options+=("$@"); break ;;
    -h|--h|--he|--hel|--help) script_help; exit 0 ;;
    *) harness_options+=("$1"); shift ;;
  esac
done

"$root/scripts/install-deps.sh" --for=bench
here=$(pwd)
cd "$root"
say "building the harness, the show and its screenshot files in build/"
quietly cmake --preset normal
quietly cmake --build --preset normal -j "$(build_jobs)" --target torveld_latency
cd "$here"
say "measuring (about two minutes; --quick takes seconds)"
exec "$root/build/bin/torveld_latency" "${harness_options[@]}"
