#!/usr/bin/env bash
# A window that cannot be opened although the probe found that one can be
# shown: the window module's own pipe fails (a preloaded library makes every
# pipe2() of the module fail with EMFILE). The program ends as for any
# display it cannot have: a message on standard error, nothing on standard
# output, status 2; never the internal error's status 1.
#
#   window_open_failure.sh TORVELD FAIL_MODULE_PIPE_LIBRARY
#
# Exits 77 (skipped) when Xvfb is missing.
set -euo pipefail

torveld=$(realpath "$1")
shim=$(realpath "$2")
source "$(dirname "$0")/../../support/xvfb_session.sh"
require_tools Xvfb

start_xvfb 800x600x24
expected="torveld: cannot open a window: pipe: Too many open files"

# Asked for, and chosen by default where a display server is named: the probe
# finds a window can be shown, and the program does not go back on that.
for choice in --display=window ""; do
  status=0
  (cd "$run_dir" && exec timeout 20 env LD_PRELOAD="$shim" "$torveld" $choice \
    </dev/null >"$work/stdout" 2>"$work/stderr") || status=$?
  what=${choice:-the default display}
  if [ "$status" = 2 ] && [ "$(cat "$work/stderr")" = "$expected" ] && [ ! -s "$work/stdout" ]; then
    pass "$what: status 2 and the message: $(cat "$work/stderr")"
  else
    fail "$what: status $status; standard error: $(cat "$work/stderr"); standard output: $(head -c 200 "$work/stdout")"
  fi
done

# Without the failing pipe, the same window opens: the failure above is the
# pipe's, not the display's.
(cd "$run_dir" && exec timeout 20 "$torveld" --display=window --scale=1 </dev/null >"$work/stdout" 2>"$work/stderr") &
show_pid=$!
if wait_for 10 xdotool search --onlyvisible --name '^torveld$' >/dev/null 2>&1; then
  pass "without the failing pipe the window opens"
else
  fail "without the failing pipe no window opened: $(cat "$work/stderr")"
fi

finish "window open failure"
