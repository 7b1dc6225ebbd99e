#!/usr/bin/env bash
# How torveld picks its display, as a user meets it: the program links no
# display or sound library and maps none in a terminal or headless show; the
# window module is tried with a time limit, so that a display server that
# does not answer, one SDL cannot draw on, or a missing or broken module
# ends a window asked for with a message and status 2, and lets the show
# fall back to the terminal by default; so does a module from another build
# of torveld, whose handshake differs from the program's.
#
#   display_choice.sh TORVELD WINDOW_MODULE STALE_WINDOW_MODULE
#
# Exits 77 (skipped) when Xvfb or tmux is missing.
set -euo pipefail

torveld=$(realpath "$1")
module=$(realpath "$2")
stale_module=$(realpath "$3")
source "$(dirname "$0")/../../support/xvfb_session.sh"
require_tools Xvfb tmux ldd

foreign='libSDL2|libX11|libxcb|libwayland|libpulse|libasound|torveld-window'

# The libraries of process $1 that belong to a display or to sound, if any.
foreign_maps() { grep -oE "[^ /]*($foreign)[^ ]*" "/proc/$1/maps" | sort -u | tr '\n' ' '; }
maps_are_lean() {
  local found
  found=$(foreign_maps "$1")
  [ -z "$found" ] || { echo "  mapped: $found"; return 1; }
}

# Starts the show with the environment and arguments given in a terminal of
# 80 x 25 (tmux) and sets show_pid to it.
start_in_terminal() {
  tmux_ kill-server >/dev/null 2>&1 || true
  local command
  command=$(printf '%q ' env "$@")
  tmux_ new-session -d -s show -x 80 -y 25 "cd $(printf '%q' "$(dirname "$torveld")") && exec $command 2>$work/stderr"
  show_pid=$(tmux_ display-message -p -t show '#{pane_pid}')
}
notice_in_terminal() { tmux_ capture-pane -p -t show 2>/dev/null | grep -q SHAREWARE; }

# Runs `torveld --display=window` with the environment given; sets status,
# elapsed_ms and leaves its output in $work/stdout and $work/stderr.
status=
elapsed_ms=
run_window() {
  local started
  started=$(date +%s%N)
  status=0
  timeout 20 env "$@" "$torveld" --display=window </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?
  elapsed_ms=$((($(date +%s%N) - started) / 1000000))
}

# Asks for the window with the environment given and expects status 2 with
# a message containing $2, and nothing on standard output.
refused() {
  local what=$1 message=$2
  shift 2
  run_window "$@"
  if [ "$status" = 2 ] && grep -q "$message" "$work/stderr" && [ ! -s "$work/stdout" ]; then
    pass "$what: status 2 after $elapsed_ms ms: $(cat "$work/stderr")"
  else
    fail "$what: status $status after $elapsed_ms ms: $(cat "$work/stderr" "$work/stdout")"
  fi
}

# By default the show falls back to the terminal, and maps nothing of SDL.
falls_back() {
  local what=$1
  shift
  start_in_terminal "$@" "$torveld"
  if wait_for 8 notice_in_terminal; then
    pass "$what: the show falls back to the terminal"
    check "$what: the terminal show maps no display or sound library" maps_are_lean "$show_pid"
  else
    fail "$what: no notice page in the terminal"; tmux_ capture-pane -p -t show || true; cat "$work/stderr"
  fi
  tmux_ kill-server >/dev/null 2>&1 || true
}

# --- A lean start: nothing of SDL, X, Wayland or sound in the program.
linked=$(ldd "$torveld" | grep -oE "[^ ]*($foreign)[^ ]*" || true)
check "ldd: the program links no display or sound library${linked:+ (links $linked)}" [ -z "$linked" ]

start_in_terminal -u DISPLAY -u WAYLAND_DISPLAY "$torveld" --display=terminal
if wait_for 8 notice_in_terminal; then
  check "a terminal show maps no display or sound library" maps_are_lean "$show_pid"
else
  fail "the terminal show drew no notice page"
fi
tmux_ kill-server >/dev/null 2>&1 || true

# A headless show is held on its failure report by a full pipe on standard
# output (a directory where its first screenshot file is looked for), its
# pages already drawn.
mkdir -p "$work/empty/fmkit.sc1"
exec 4> >(exec sleep 120)
own_pids+=("$!")
head -c 65536 /dev/zero >&4
(cd "$work/empty" && exec "$torveld" --display=headless </dev/null >&4 2>/dev/null) &
show_pid=$!
writing() { read -r call _ <"/proc/$show_pid/syscall" && [ "$call" = 1 ]; }
if wait_for 10 writing; then
  check "a headless show maps no display or sound library" maps_are_lean "$show_pid"
else
  fail "the headless show never wrote its report"
fi
kill "$show_pid" 2>/dev/null || true
wait "$show_pid" 2>/dev/null || true
show_pid=
exec 4>&-

# --- A display server that accepts the connection but does not answer.
start_xvfb 800x600x24
good_display=$DISPLAY
start_xvfb 800x600x24
stopped_display=$DISPLAY
kill -STOP "$xvfb_pid"
refused "stopped server" "does not answer" DISPLAY="$stopped_display"
check "stopped server: given up within 3 s" [ "$elapsed_ms" -lt 3000 ]
falls_back "stopped server" DISPLAY="$stopped_display"

# --- A server whose only visual SDL cannot draw on (8 bits a pixel).
start_xvfb 800x600x8
refused "depth-8 server" "cannot draw" DISPLAY="$DISPLAY"
falls_back "depth-8 server" DISPLAY="$DISPLAY"

# --- A missing or broken window module, with a server that works: a copy of
# the program in a tree of its own.
tree="$work/tree"
module_in_tree="$tree/$(realpath --relative-to="$(dirname "$torveld")/.." "$module")"
mkdir -p "$tree/bin"
cp "$torveld" "$tree/bin/"
torveld="$tree/bin/$(basename "$torveld")"
refused "no window module" "not installed" DISPLAY="$good_display"
falls_back "no window module" DISPLAY="$good_display"
mkdir -p "$(dirname "$module_in_tree")"
echo "not a module" >"$module_in_tree"
refused "broken window module" "cannot be loaded" DISPLAY="$good_display"
falls_back "broken window module" DISPLAY="$good_display"
cp "$stale_module" "$module_in_tree"
refused "window module of another build" "$module_in_tree is from another version of torveld" DISPLAY="$good_display"
falls_back "window module of another build" DISPLAY="$good_display"

finish "display choice"
