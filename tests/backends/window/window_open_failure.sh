#!/usr/bin/env bash
# A window that cannot be opened although the probe found that one can be
# shown: the window module's own pipe fails (a preloaded library makes every
# pipe2() of the module fail with EMFILE). Asked for, the window ends the
# program as for any display it cannot have: a message on standard error,
# nothing on standard output, status 2, never the internal error's status 1.
# Chosen by default, the show falls back to the terminal, as for every other
# window that cannot be had.
#
#   window_open_failure.sh TORVELD FAIL_MODULE_PIPE_LIBRARY
#
# Exits 77 (skipped) when Xvfb or tmux is missing.
set -euo pipefail

torveld=$(realpath "$1")
shim=$(realpath "$2")
source "$(dirname "$0")/../../support/xvfb_session.sh"
require_tools Xvfb tmux

start_xvfb 800x600x24
expected="torveld: cannot open a window: pipe: Too many open files"

status=0
(cd "$run_dir" && exec timeout 20 env LD_PRELOAD="$shim" "$torveld" --display=window \
  </dev/null >"$work/stdout" 2>"$work/stderr") || status=$?
if [ "$status" = 2 ] && [ "$(cat "$work/stderr")" = "$expected" ] && [ ! -s "$work/stdout" ]; then
  pass "--display=window: status 2 and the message: $(cat "$work/stderr")"
else
  fail "--display=window: status $status; standard error: $(cat "$work/stderr"); standard output: $(head -c 200 "$work/stdout")"
fi

# By default, in a terminal of 80 x 25 (tmux): the notice page is drawn there,
# and nothing is said of the window.
tmux_ new-session -d -s show -x 80 -y 25 \
  "cd $(printf '%q' "$run_dir") && exec env LD_PRELOAD=$(printf '%q' "$shim") $(printf '%q' "$torveld") 2>$work/stderr"
notice_in_terminal() { tmux_ capture-pane -p -t show 2>/dev/null | grep -q SHAREWARE; }
if wait_for 10 notice_in_terminal; then
  pass "the default display: the show falls back to the terminal"
  check "the default display: nothing said of the window" [ ! -s "$work/stderr" ]
else
  fail "the default display: no notice page in the terminal; standard error: $(cat "$work/stderr")"
  tmux_ capture-pane -p -t show 2>/dev/null || true
fi
tmux_ kill-server >/dev/null 2>&1 || true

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
