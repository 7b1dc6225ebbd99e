#!/usr/bin/env bash
# The display lost under a recorded show, in one of two ways: the display
# server ends (WAY server), or the show's window is destroyed from outside
# (WAY window: xdotool windowclose, which asks the server to destroy it). The
# show ends with a message and status 2, and the recording keeps what it had
# up to then (the pictures of the pauses shown, frames.txt with their
# timeline, final.png and show.gif), as a show that ran to its end does;
# nothing half written is left. Standard error holds the show's message alone
# (none of Xlib's error reports).
#
#   display_lost.sh TORVELD [WAY]
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail

torveld=$(realpath "$1")
way=${2:-server}
source "$(dirname "$0")/../../support/xvfb_session.sh"
require_tools Xvfb xdotool identify

record="$work/record"
start_xvfb 800x600x24
server_pid=$xvfb_pid
start_show --record="$record" || { finish "display lost ($way)"; }

# The notice page waits for a key; the map page's pauses follow by themselves.
# The server is ended while the map page is shown: once the recording has
# written the picture of the map page's first pause, which it does as that
# pause ends.
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$window_id" 2>/dev/null || true
  xdotool key space 2>/dev/null || true
  wait_for 2 test -f "$record/pause-01.png" && break
done
[ -f "$record/pause-01.png" ] || fail "the notice page did not end: $(ls "$record")"
wait_for 15 test -f "$record/pause-02.png" || fail "the map page was not recorded: $(ls "$record")"
if [ "$way" = window ]; then
  xdotool windowclose "$window_id"
  message="the window on the display server $DISPLAY was destroyed from outside"
else
  kill "$server_pid"
  message="the display server $DISPLAY went away"
fi

status=timeout
if wait_for 10 eval '! kill -0 '"$show_pid"' 2>/dev/null'; then
  status=0
  wait "$show_pid" || status=$?
  show_pid=
fi
[ "$status" = 2 ] && pass "the show ends with status 2" || fail "the show ended with $status"
[ "$(cat "$work/stderr")" = "torveld: $message" ] &&
  pass "the message alone: $(cat "$work/stderr")" || fail "standard error: $(cat "$work/stderr")"

# The timeline names each recorded pause once, in order, and then the last
# screen, as at the end of a whole show.
if [ -f "$record/frames.txt" ]; then
  pauses=$(grep -c "^file 'pause-" "$record/frames.txt")
  files=$(ls "$record" | grep -c '^pause-.*\.png$')
  [ "$pauses" -ge 2 ] && [ "$pauses" = "$files" ] &&
    pass "frames.txt names the $pauses pauses recorded" || fail "frames.txt names $pauses pauses of $files: $(cat "$record/frames.txt")"
  [ "$(grep '^file ' "$record/frames.txt" | tail -n 1)" = "file 'final.png'" ] && pass "frames.txt ends with the last screen" ||
    fail "frames.txt ends: $(tail -n 2 "$record/frames.txt" | tr '\n' ' ')"
else
  fail "no frames.txt: $(ls "$record")"
fi
check "final.png is a picture of the map page" [ "$(identify -format '%wx%h' "$record/final.png" 2>/dev/null)" = 640x480 ]
frames=$(identify "$record/show.gif" 2>/dev/null | wc -l || true)
[ "$frames" -ge 2 ] && pass "show.gif holds the show so far ($frames frames)" || fail "show.gif: $frames frames"
leftovers=$(find "$record" -name '.torveld-*' | wc -l)
check "no temporary file is left" [ "$leftovers" = 0 ]

finish "display lost ($way)"
