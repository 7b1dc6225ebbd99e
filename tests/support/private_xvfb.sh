# Sourced by the tests that run a program on an X server of their own.
#
# start_private_xvfb SCREEN LOG: starts Xvfb with the screen SCREEN
# (WIDTHxHEIGHTxDEPTH), its output in LOG; sets DISPLAY to it (WAYLAND_DISPLAY
# unset) and private_xvfb_pid to its process, and returns once the server
# answers a client. Xvfb picks a free display number itself and tells it on a
# descriptor, since other tests run servers too. -noreset: a server that
# resets when its last client leaves refuses the clients that connect
# meanwhile (xterm then says "Can't open display"); a test of a program
# against a server that resets sets xvfb_resets=yes. Returns 1 with a line on
# standard output when the server does not start or answer within 10 s.
start_private_xvfb() {
  local screen=$1 log=$2 number_file="$2.display" ready=false reset=-noreset
  [ "${xvfb_resets:-no}" = yes ] && reset=
  Xvfb -displayfd 3 $reset -screen 0 "$screen" -nolisten tcp 3>"$number_file" >"$log" 2>&1 &
  private_xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q '^[0-9][0-9]*$' "$number_file" 2>/dev/null && break
    if ! kill -0 "$private_xvfb_pid" 2>/dev/null; then
      echo "Xvfb ended at start: $(tail -n 3 "$log")"
      return 1
    fi
    sleep 0.1
  done
  if ! grep -q '^[0-9][0-9]*$' "$number_file"; then
    echo "Xvfb did not tell its display within 10 s: $(tail -n 3 "$log")"
    return 1
  fi
  export DISPLAY=":$(head -1 "$number_file")"
  unset WAYLAND_DISPLAY
  for _ in $(seq 50); do
    if timeout 5 xdpyinfo >/dev/null 2>&1; then ready=true; break; fi
    sleep 0.1
  done
  $ready || { echo "Xvfb on $DISPLAY does not answer"; return 1; }
}
