#!/usr/bin/env bash
# A window on an X server that resets itself when its last client leaves, as
# a bare server does (the probe's child may be that client, a moment before
# the window connects): a fixture makes the server reset over and over, and
# every one of the window's starts must still find it and open, never fail
# with "no display server can be reached"; a display with no server at all
# is still refused at once.
#
#   server_reset.sh TORVELD RESET_SERVER
#
# Exits 77 (skipped) when Xvfb, xdotool or taskset is missing.
set -euo pipefail

torveld=$(realpath "$1")
reset_server=$(realpath "$2")
source "$(dirname "$0")/../../support/xvfb_session.sh"
require_tools Xvfb xdotool taskset

# The server, the fixture and the program share one processor, as on a busy
# machine, so that the program's connections often come while the server is
# in a reset.
taskset -cp "$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')" $$ >/dev/null
xvfb_resets=yes start_xvfb 800x600x24
"$reset_server" &
own_pids+=("$!")

runs=6
refused=0
window_shown() { xdotool search --onlyvisible --name '^torveld$' >/dev/null 2>&1; }
ended() { ! kill -0 "$show_pid" 2>/dev/null; }
for run in $(seq "$runs"); do
  # A window that opened shows the notice page until it is ended here; one
  # that cannot be had ends at once with status 2 and its reason.
  (cd "$run_dir" && exec "$torveld" --display=window </dev/null >"$work/stdout" 2>"$work/stderr") &
  show_pid=$!
  if wait_for 15 eval 'window_shown || ended' && ! ended; then
    kill "$show_pid"
    wait "$show_pid" 2>/dev/null || true
  else
    status=0
    wait "$show_pid" || status=$?
    refused=$((refused + 1))
    echo "  run $run: status $status: $(cat "$work/stderr")"
  fi
  show_pid=
done
check "every window start of $runs reached the resetting server" [ "$refused" = 0 ]

# A display with no server at all is not waited for: refused at once, well
# within the 1.5 s a resetting server is given.
absent=$((${DISPLAY#:} + 500))
while [ -e "/tmp/.X11-unix/X$absent" ]; do absent=$((absent + 1)); done
started=$(date +%s%N)
status=0
DISPLAY=":$absent" "$torveld" --display=window </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
check "no server on :$absent: status 2 after $elapsed_ms ms" [ "$status" = 2 ]
check "no server on :$absent: not waited for" [ "$elapsed_ms" -lt 1200 ]

finish "server reset"
