#!/usr/bin/env bash
# How torveld picks its display, as a user meets it: the program links no
# display or sound library and maps none in a terminal or headless show; the
# window module is tried with a time limit, so that a display server that
# does not answer, an SDL video driver that shows nothing, a window manager
# that never shows the window, one SDL cannot draw on, or a missing or
# broken module ends a window asked for with a message and status 2, and
# lets the show fall back to the terminal by default; so does a module from
# another build of torveld, whose handshake differs from the program's.
#
#   display_choice.sh TORVELD WINDOW_MODULE STALE_WINDOW_MODULE [stopped_window_manager]
#
# With "stopped_window_manager", only a window manager that never shows the
# window, which needs openbox. Exits 77 (skipped) when Xvfb, tmux or (for
# that part) openbox or xprop is missing.
set -euo pipefail

torveld=$(realpath "$1")
module=$(realpath "$2")
stale_module=$(realpath "$3")
part=${4:-choice}
source "$(dirname "$0")/../../support/xvfb_session.sh"
require_tools Xvfb tmux ldd xdpyinfo
[ "$part" != stopped_window_manager ] || require_tools openbox xprop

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
  tmux_ new-session -d -s show -x 80 -y 25 "cd $(printf '%q' "$(dirname "$torveld")") && exec $command 2>$work/terminal-stderr"
  show_pid=$(tmux_ display-message -p -t show '#{pane_pid}')
}
notice_in_terminal() { tmux_ capture-pane -p -t show 2>/dev/null | grep -q SHAREWARE; }

# The state of process $1 and of every process under it: what each waits in.
process_state() {
  local pid
  for pid in $1 $(pgrep -P "$1" 2>/dev/null) $(pgrep -g "$(ps -o pgid= -p "$1" 2>/dev/null | tr -d ' ')" 2>/dev/null); do
    [ -d "/proc/$pid" ] || continue
    ps -o pid=,ppid=,stat=,wchan:32=,etime=,args= -p "$pid" 2>/dev/null | sed 's/^/    /'
    echo "      syscall: $(cat "/proc/$pid/syscall" 2>/dev/null)"
  done | sort -u
}

# Runs `torveld --display=window` with the environment given, for at most
# 20 s; sets status (timeout when it had to be killed), elapsed_ms and leaves
# its output in $work/stdout and $work/stderr. A run that times out has the
# state of the program and its children recorded first, in $work/state.
status=
elapsed_ms=
run_window() {
  local started pid
  started=$(date +%s%N)
  status=0
  : >"$work/state"
  # In a process group of its own, so that its children are found and ended
  # with it.
  setsid env "$@" "$torveld" --display=window </dev/null >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  wait_for 20 eval '! kill -0 '"$pid"' 2>/dev/null' || {
    status=timeout
    { echo "  still running after 20 s:"; process_state "$pid"; } >"$work/state"
    kill -KILL -- "-$pid" 2>/dev/null || true
  }
  if [ "$status" = timeout ]; then wait "$pid" 2>/dev/null || true; else wait "$pid" || status=$?; fi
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
    cat "$work/state"
  fi
}

# By default the show falls back to the terminal, and maps nothing of SDL
# (unless lean=no: a window that was opened and then failed leaves its
# libraries loaded).
falls_back() {
  local what=$1
  shift
  start_in_terminal "$@" "$torveld"
  if wait_for 15 notice_in_terminal; then
    pass "$what: the show falls back to the terminal"
    if [ "${lean:-yes}" = yes ]; then
      check "$what: the terminal show maps no display or sound library" maps_are_lean "$show_pid"
    fi
  else
    fail "$what: no notice page in the terminal"; tmux_ capture-pane -p -t show || true; cat "$work/terminal-stderr"
  fi
  tmux_ kill-server >/dev/null 2>&1 || true
  # The show's terminal hung up: it says so on its own standard error as it
  # ends, which must not reach the next run's.
  wait_for 5 eval '! kill -0 '"$show_pid"' 2>/dev/null' || fail "$what: the terminal show still runs 5 s after its terminal went"
}

# --- A window manager that never maps the window (a stopped one): the
# server answers, the probe's hidden window is made, but the window is never
# shown. Given up after its time limit.
if [ "$part" = stopped_window_manager ]; then
  start_xvfb 800x600x24
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  own_pids+=("$!")
  openbox_pid=$!
  # Openbox names its theme on the root window once it has taken over the
  # screen (and with it the requests to map windows), not before.
  if wait_for 10 eval 'xprop -root _OB_THEME 2>/dev/null | grep -q "\""'; then
    kill -STOP "$openbox_pid"
    refused "stopped window manager" "the window manager did not show the window" DISPLAY="$DISPLAY"
    check "stopped window manager: given up within 6 s" [ "$elapsed_ms" -lt 6000 ]
    lean=no falls_back "stopped window manager" DISPLAY="$DISPLAY"
  else
    fail "openbox did not start"
  fi
  finish "a stopped window manager"
  exit 0
fi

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

# The sockets of display $1 that the kernel knows (listening and connected).
display_listeners() { grep -E "X11-unix/X${1#:}\$" /proc/net/unix | tr -s ' ' | tr '\n' ';'; }
# Whether display $1 is a stopped server of ours: its server is stopped, and
# a client that connects gets no answer. A number that another server answers
# on too (one another test started, which holds it as well) is none.
stopped_and_silent() {
  [[ "$(ps -o stat= -p "$xvfb_pid" 2>/dev/null)" == T* ]] || { echo "  the server $xvfb_pid is not stopped"; return 1; }
  local answered=0
  timeout 2 xdpyinfo -display "$1" >/dev/null 2>&1 || answered=$?
  [ "$answered" = 124 ] || { echo "  $1 answers (xdpyinfo: status $answered), listeners: $(display_listeners "$1")"; return 1; }
}

# --- A display server that accepts the connection but does not answer: an
# Xvfb of the test's own, stopped, on a display where a client gets no
# answer; another is started, up to three, where one does.
start_xvfb 800x600x24
good_display=$DISPLAY
stopped_display=
for _ in 1 2 3; do
  start_xvfb 800x600x24
  kill -STOP "$xvfb_pid"
  if stopped_and_silent "$DISPLAY"; then stopped_display=$DISPLAY; break; fi
done
if [ -n "$stopped_display" ]; then
  refused "stopped server" "does not answer" DISPLAY="$stopped_display"
  check "stopped server: given up within 3 s" [ "$elapsed_ms" -lt 3000 ]
  check "stopped server: still stopped and silent after the show" stopped_and_silent "$stopped_display"
  falls_back "stopped server" DISPLAY="$stopped_display"
else
  fail "stopped server: no display of a stopped server of the test's own stayed silent"
fi

# --- Video drivers of SDL that show nothing anyone can see or type into,
# asked for with no display server: no window.
for driver in dummy offscreen evdev; do
  refused "SDL_VIDEODRIVER=$driver" "video driver $driver (SDL_VIDEODRIVER) shows no window" \
    -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$driver"
  falls_back "SDL_VIDEODRIVER=$driver" -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$driver"
done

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
