# Shared by the test scripts that open the window on a private X server: the
# window's own and the menu entry's. Sourced, after set -euo pipefail and with
# torveld set to the program. It gives a work folder and the processes started
# here, both cleared away at the end; pass and fail counting; private Xvfb
# servers; a private tmux server; the show in a window.

source "$(dirname "${BASH_SOURCE[0]}")/wait_for.sh"
source "$(dirname "${BASH_SOURCE[0]}")/private_xvfb.sh"

source "$(dirname "${BASH_SOURCE[0]}")/require_tools.sh"

work=$(mktemp -d /tmp/torveld-xvfb.XXXXXX)
show_pid=
own_pids=()
tmux_socket="torveld-window-$$"
tmux_() { tmux -L "$tmux_socket" -f /dev/null "$@"; }
cleanup() {
  if [ -n "$show_pid" ] && kill -0 "$show_pid" 2>/dev/null; then kill "$show_pid" 2>/dev/null || true; fi
  tmux_ kill-server >/dev/null 2>&1 || true
  # A stopped server is continued first, so that it can end.
  for pid in "${own_pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  for pid in "${own_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all $1 checks passed"
}

# In the sanitizer build, the libraries SDL loads (D-Bus, the X extension
# libraries it unloads at its end) leave a few allocations of their own that
# the leak checker can no longer name; the other checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Starts a private Xvfb server with the screen $1 (WIDTHxHEIGHTxDEPTH), sets
# DISPLAY to it and xvfb_pid to its process. Xvfb picks a free number itself
# and tells it on a descriptor: never a fixed one, others run Xvfb too. It
# does not reset itself when its last client leaves (-noreset), as an X
# server does by default and a desktop's never does, its window manager and
# panels staying: between two shows of a test the server has no client, and
# a reset refuses the connections that come while it runs. (A test of the
# program against a server that resets sets xvfb_resets=yes.)
start_xvfb() {
  local name="$work/display-${#own_pids[@]}"
  if ! start_private_xvfb "$1" "$name.log"; then
    own_pids+=("$private_xvfb_pid")
    exit 1
  fi
  xvfb_pid=$private_xvfb_pid
  xvfb_log="$name.log"
  own_pids+=("$xvfb_pid")
}

# The show runs from a folder of its own, so that saved screens land there; it
# finds its screenshot files in the build's data folder. start_show starts it
# there in a window with the arguments given, sets show_pid and window_id, and
# fails when no window appears.
run_dir="$work/run"
mkdir -p "$run_dir"
window_id=
start_show() {
  (cd "$run_dir" && exec "$torveld" --display=window "$@" </dev/null >"$work/stdout" 2>"$work/stderr") &
  show_pid=$!
  # Looked for again and again rather than with xdotool's own --sync, which
  # gives up at once when a busy server does not take its connection.
  window_id=
  wait_for 10 eval 'window_id=$(xdotool search --onlyvisible --name "^torveld\$" 2>/dev/null | head -n 1); [ -n "$window_id" ]' || true
  [ -n "$window_id" ] || { fail "no window appeared for: $*"; cat "$work/stderr"; x_server_state; return 1; }
}

# What became of the X server last started, for a check that failed.
x_server_state() {
  if kill -0 "$xvfb_pid" 2>/dev/null; then echo "  the X server $DISPLAY runs; its log ends:"
  else echo "  the X server $DISPLAY has ended; its log ends:"; fi
  tail -n 5 "$xvfb_log" | sed 's/^/    /'
}
