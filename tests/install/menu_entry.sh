#!/usr/bin/env bash
# The menu entry of the unpacked package starts the window: its Exec command,
# found on a PATH that leads to the unpacked usr/bin as a desktop's leads to
# /usr/bin, opens the show's window on a private Xvfb server, the window
# module found beside the unpacked program. Exits 77 (skipped) without Xvfb
# or xdotool.
#
# Usage: menu_entry.sh PACKAGE_ROOT
set -euo pipefail

root=$(realpath "$1")
torveld=$root/usr/bin/torveld
source "$(dirname "$0")/../support/xvfb_session.sh"
require_tools Xvfb xdotool

entry=$root/usr/share/applications/torveld.desktop
command_line=$(sed -n 's/^Exec=//p' "$entry")
check "the menu entry has one command" [ "$(grep -c '^Exec=' "$entry")" = 1 ]

start_xvfb 1024x768x24
# The entry's command as the desktop runs it: split into words, no field codes.
read -r -a words <<<"$command_line"
(cd "$run_dir" && PATH="$root/usr/bin:$PATH" exec "${words[@]}" </dev/null >"$work/stdout" 2>"$work/stderr") &
show_pid=$!
window_id=$(timeout 10 xdotool search --sync --onlyvisible --name '^torveld$' | head -n 1) || true
if [ -n "$window_id" ]; then
  pass "\"$command_line\" opened the window"
else
  fail "\"$command_line\" opened no window: $(cat "$work/stderr")"
fi
finish 2
