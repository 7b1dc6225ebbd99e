#!/usr/bin/env bash
# The window under Wayland (weston, nested on a private Xvfb) keeps standard
# error for the show's own words: the libraries SDL starts there say nothing
# of their own, such as libdecor's "Couldn't open plugin directory" where it
# finds no plugin to draw the window's frame with. The show is followed by
# what it drew (the notice page's blue on weston's screen), then ended by
# SIGTERM.
#
#   wayland_standard_error.sh TORVELD
#
# Exits 77 (skipped) when Xvfb, weston or ImageMagick is missing.
set -euo pipefail

torveld=$(realpath "$1")
source "$(dirname "$0")/../../support/xvfb_session.sh"
require_tools Xvfb weston import convert

start_xvfb 1024x768x24
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=torveld-wayland-$$
weston --backend=x11-backend.so --socket="$socket" --width=1024 --height=768 >"$work/weston.log" 2>&1 &
own_pids+=($!)
wait_for 10 test -S "$XDG_RUNTIME_DIR/$socket" || { fail "weston did not start: $(tail -n 3 "$work/weston.log")"; finish "Wayland standard error"; }

# No plugin for libdecor to find: it would say so on standard error.
(cd "$run_dir" && exec env -u DISPLAY WAYLAND_DISPLAY="$socket" LIBDECOR_PLUGIN_DIR="$work/no-plugins" \
  "$torveld" --display=window </dev/null >"$work/stdout" 2>"$work/stderr") &
show_pid=$!
# The notice page's blue background covers much of weston's screen once the
# show has drawn it.
blue_pixels() {
  import -window root "$work/screen.png" 2>/dev/null &&
    convert "$work/screen.png" -fill black +opaque '#0000AA' -fill white -opaque '#0000AA' -format '%[fx:mean*w*h]' info: 2>/dev/null
}
drawn() { local n; n=$(blue_pixels) && [ "${n%.*}" -gt 100000 ]; }
if wait_for 20 drawn; then
  pass "the show drew the notice page under Wayland"
else
  fail "the notice page never appeared ($(blue_pixels || echo no) blue pixels); standard error: $(cat "$work/stderr")"
fi
kill -TERM "$show_pid"
status=0
wait "$show_pid" || status=$?
show_pid=
check "the show ended by SIGTERM (status $status)" [ "$status" = 143 ]
[ ! -s "$work/stderr" ] && pass "standard error holds nothing" || fail "standard error: $(cat "$work/stderr")"

finish "Wayland standard error"
