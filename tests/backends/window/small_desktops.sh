#!/usr/bin/env bash
# The window on small desktops, with and without a window manager: it always
# fits the usable desktop and lies on it (scaled below its native size where
# it must, 4:3 kept), keeps its size from page to page, full screen covers the
# screen and draws to the size the window really has, and a second Alt+Enter
# brings the window back at its size. Window geometry from xwininfo, pictures
# from ImageMagick's import.
#
#   small_desktops.sh TORVELD
#
# Exits 77 (skipped) when Xvfb, xdotool, xwininfo, openbox or ImageMagick is
# missing.
set -euo pipefail

torveld=$(realpath "$1")
source "$(dirname "$0")/../../support/xvfb_session.sh"
require_tools Xvfb xdotool xwininfo xprop openbox import convert

blue='#0000AA'
black='#000000'

end_show() {
  kill "$show_pid" 2>/dev/null || true
  wait "$show_pid" 2>/dev/null || true
  show_pid=
}

# The window's own area on the screen: "X Y WIDTH HEIGHT".
geometry() {
  xwininfo -id "$window_id" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {print x, y, w, h}'
}
# The frame the window manager put around it: "LEFT RIGHT TOP BOTTOM", or
# zeros without one.
frame() {
  local extents
  extents=$(xprop -id "$window_id" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ,) || true
  echo "${extents:-0 0 0 0}"
}
# Waits until the window's geometry is $1 ("X Y WIDTH HEIGHT").
geometry_is() { [ "$(geometry)" = "$1" ]; }
geometry_becomes() { wait_for 5 geometry_is "$1" || { echo "  geometry: $(geometry)"; return 1; }; }

# The window's geometry once two readings 0.3 s apart agree (at most 10 s).
steady_geometry() {
  local last now
  last=$(geometry)
  for _ in $(seq 33); do
    sleep 0.3
    now=$(geometry)
    [ "$now" = "$last" ] && break
    last=$now
  done
  echo "$now"
}

# Whether the window and its frame lie whole on a screen of $1 x $2.
on_screen() {
  local x y w h left right top bottom
  read -r x y w h <<<"$(geometry)"
  read -r left right top bottom <<<"$(frame)"
  ((x - left >= 0 && y - top >= 0 && x + w + right <= $1 && y + h + bottom <= $2))
}

# The colour (#RRGGBB) of the screen's pixel at $1, $2.
screen_colour() {
  timeout 5 import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "1x1+$1+$2" +repage -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1
}
notice_at() { [ "$(screen_colour "$1" "$2")" = "$blue" ]; }

# --- A bare 640 x 480 desktop: the text page's 4:3 window is the desktop.
start_xvfb 640x480x24
if start_show; then
  check "640 x 480, no window manager: the window is the desktop" geometry_becomes "0 0 640 480"
  check "640 x 480: the page's corners are on the screen" wait_for 5 eval 'notice_at 1 1 && notice_at 638 478'
  end_show
fi

# --- A bare 320 x 200 desktop: below scale 1, 4:3 kept, centred.
start_xvfb 320x200x24
if start_show; then
  check "320 x 200: the window is scaled down to 267 x 200, on the desktop" geometry_becomes "26 0 267 200"
  check "320 x 200: the page fills the window" wait_for 5 eval 'notice_at 27 1 && notice_at 291 198'
  # Alt+Enter: the window covers the screen itself, and the picture is
  # drawn for the size it really has (4:3, centred, black beside it).
  xdotool key alt+Return
  check "320 x 200, Alt+Enter: the window covers the screen" geometry_becomes "0 0 320 200"
  check "320 x 200, full screen: the picture 4:3 in the middle" \
    wait_for 5 eval 'notice_at 27 1 && notice_at 291 198 && [ "$(screen_colour 10 100)" = "$black" ]'
  xdotool key alt+Return
  check "320 x 200, Alt+Enter again: back at its size and place" geometry_becomes "26 0 267 200"
  end_show
fi

# --- Square pixels at scale 1: one window that holds every mode, in the
# middle, which a taller mode does not change.
start_xvfb 800x500x24
if start_show --scale=1 --aspect=off; then
  check "800 x 500: the window of every mode, 720 x 480, in the middle" geometry_becomes "40 10 720 480"
  check "800 x 500: the text page in the middle of it" wait_for 5 eval 'notice_at 40 50 && notice_at 759 449'
  xdotool key space
  check "800 x 500, the map: drawn in the same window" wait_for 5 eval '! notice_at 40 50'
  check "800 x 500, the map: the window as it was" geometry_is "40 10 720 480"
  end_show
fi

# --- Under a window manager (openbox) on 640 x 480: the frame too on the
# desktop, the keys reach the window without help, Alt+Enter fills the
# screen and a second one gives back the window as it was.
start_xvfb 640x480x24
openbox --sm-disable >"$work/openbox.log" 2>&1 &
own_pids+=("$!")
# Openbox names its theme on the root window once it has taken over the
# screen (and with it the requests to map windows); it names its check window
# before, and a window that comes between is not framed.
wait_for 10 eval 'xprop -root _OB_THEME 2>/dev/null | grep -q "\""' || fail "openbox did not start"
if start_show --record="$work/record"; then
  check "openbox: the window and its frame on the desktop" wait_for 5 eval '[ "$(frame)" != "0 0 0 0" ] && on_screen 640 480'
  # The window manager tells the frame a moment after it framed the
  # window, which is then fitted once more: its place is taken once it
  # has stopped changing.
  before=$(steady_geometry)
  check "openbox: the window has the key focus" [ "$(xdotool getwindowfocus)" = "$window_id" ]
  xdotool key alt+Return
  check "openbox, Alt+Enter: the window covers the screen" geometry_becomes "0 0 640 480"
  check "openbox, full screen: the page fills it" wait_for 5 eval 'notice_at 1 1 && notice_at 638 478'
  xdotool key alt+Return
  check "openbox, Alt+Enter again: back at its size and place ($before)" geometry_becomes "$before"
  check "openbox: still on the desktop" on_screen 640 480
  # A key typed on the desktop ends the first pause.
  xdotool key space
  check "openbox: a typed key ends the pause" wait_for 5 test -f "$work/record/pause-01.png"
  end_show
fi

finish "small desktop"
