#!/usr/bin/env bash
# The window keeps one size for the whole show, as a monitor showed every
# mode on the same screen: under a window manager (openbox) on a 1280 x 1024
# desktop the window is the largest 4:3 window that fits, the same on the
# notice page, the map and the screenshot page, and each page fills it;
# with --aspect=off it is the window of every mode at a whole scale, each
# page in it pixel for pixel the recording's.
#
# Each show runs to its end with one key typed, followed by what it draws:
# a photograph of the window and its geometry (xwininfo) every fifth of a
# second until it ends, each photograph then matched to the pages recorded.
# Each show plays in real time, so that the two are two tests run side by
# side: SHOW is 4:3 (the default window) or square (--aspect=off).
#
#   one_window_size.sh TORVELD SHOW
#
# Exits 77 (skipped) when Xvfb, xdotool, xwininfo, xprop, openbox or
# ImageMagick is missing.
set -euo pipefail

torveld=$(realpath "$1")
shown=${2:-}
case $shown in
  4:3 | square) ;;
  *) echo "FAIL: the show to follow is '$shown', not 4:3 or square"; exit 1 ;;
esac
source "$(dirname "$0")/../../support/xvfb_session.sh"
require_tools Xvfb xdotool xwininfo xprop openbox import convert identify md5sum

desktop_width=1280
desktop_height=1024

# The window's own area: "X Y WIDTH HEIGHT".
geometry() {
  xwininfo -id "$window_id" 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {if (w) print x, y, w, h; else exit 1}'
}
# The frame openbox put around it: "LEFT RIGHT TOP BOTTOM".
frame() {
  local extents
  extents=$(xprop -id "$window_id" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ,) || true
  echo "${extents:-0 0 0 0}"
}
settled() {
  [ "$(frame)" != "0 0 0 0" ] || return 1
  local before
  before=$(geometry) || return 1
  sleep 0.5
  [ "$(geometry)" = "$before" ]
}

# The bytes of a picture's pixels, as a digest: equal for equal pictures
# whatever their file.
digest() { convert "$1" -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
# The rectangle of what stands out from the corners of a picture:
# "WIDTH HEIGHT X Y".
trimmed() { convert "$1" -trim info: | awk '{split($4, o, "+"); print $3, o[2], o[3]}' | sed 's/x/ /'; }

status=
# Runs the show with the arguments given, types a key once it has settled on
# the notice page, and follows it to its end (at most 90 s): sets size (its
# settled "WIDTH HEIGHT") and extents (its frame's), leaves every geometry seen in $work/sizes and the
# photographs in $work/shots/, and the status.
follow_show() {
  rm -rf "$work/shots" "$work/record"
  mkdir -p "$work/shots"
  : >"$work/sizes"
  start_show --record="$work/record" "$@" || return 1
  wait_for 10 settled || fail "the window did not settle: $(geometry) in a frame of $(frame)"
  read -r _ _ width height <<<"$(geometry)"
  size="$width $height"
  extents=$(frame)
  local n=0
  # The notice page blinks: photographs over more than one blink phase hold
  # the one its recording shows, the blinking words visible.
  for phase in 1 2 3 4 5 6; do
    timeout 5 import -window "$window_id" "$work/shots/notice-$phase.png" 2>/dev/null || true
    sleep 0.1
  done
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$window_id" 2>/dev/null || true
    xdotool key space 2>/dev/null || true
    wait_for 2 test -f "$work/record/pause-01.png" && break
  done
  [ -f "$work/record/pause-01.png" ] || fail "the notice page did not end"
  while kill -0 "$show_pid" 2>/dev/null && [ "$n" -lt 450 ]; do
    local seen
    if seen=$(geometry); then echo "${seen#* * }" >>"$work/sizes"; fi
    timeout 5 import -window "$window_id" "$work/shots/$n.png" 2>/dev/null || rm -f "$work/shots/$n.png"
    n=$((n + 1))
    sleep 0.2
  done
  status=timeout
  if wait_for 10 eval '! kill -0 '"$show_pid"' 2>/dev/null'; then
    status=0
    wait "$show_pid" || status=$?
    show_pid=
  fi
}

# The photographs in the order most likely to show the page named first: the
# notice page's own, then the others as they were taken, or from the last one
# back for the screenshot page, which the show ends on. Every photograph is
# still looked at until one matches.
shots_for() {
  local numbered
  numbered=$(find "$work/shots" -name '[0-9]*.png' -printf '%f\n' | sort -n | sed "s|^|$work/shots/|")
  case $1 in
    "notice page") ls "$work"/shots/notice-*.png 2>/dev/null; echo "$numbered" ;;
    "screenshot page") echo "$numbered" | tac; ls "$work"/shots/notice-*.png 2>/dev/null ;;
    *) echo "$numbered"; ls "$work"/shots/notice-*.png 2>/dev/null ;;
  esac | sed '/^$/d'
}

# Checks that every geometry seen was the settled size.
one_size() {
  local sizes
  sizes=$(sort -u "$work/sizes" | tr '\n' ';')
  [ "$sizes" = "$size;" ] || { echo "  sizes seen: $sizes"; return 1; }
}

# The pages: their name, and the first and last pause each shows.
pages=("notice page:01:01" "map page:02:07" "screenshot page:08:14")
# The pauses of a page that show what was drawn onto it after its first
# (the map's comments, the screenshot page's texts): a window that puts only
# what changed must put all of it. The notice page has only its first.
changed_pauses() {
  local first=$1 last=$2
  if ((10#$last > 10#$first)); then echo "$((10#$first + 1)) $((10#$last))"; else echo "$((10#$first)) $((10#$last))"; fi
}

# --- 4:3, the default.
start_xvfb "${desktop_width}x${desktop_height}x24"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
own_pids+=("$!")
wait_for 10 eval 'xprop -root _OB_THEME 2>/dev/null | grep -q "\""' || fail "openbox did not start"

if [ "$shown" != 4:3 ]; then
  :
elif follow_show; then
  read -r left right top bottom <<<"$extents"
  read -r width height <<<"$size"
  check "4:3: the show ends with status 0 after all its pauses" eval '[ "$status" = 0 ] && [ -f "$work/record/pause-14.png" ]'
  check "4:3: one window size, $size, across every page ($(wc -l <"$work/sizes") looks)" one_size
  check "4:3: the window is 4:3" eval '((3 * width - 4 * height <= 4 && 4 * height - 3 * width <= 4))'
  check "4:3: the largest that fits the desktop with its frame ($left $right $top $bottom)" \
    eval '((width + left + right <= desktop_width && height + top + bottom <= desktop_height &&
            (width + left + right >= desktop_width - 2 || height + top + bottom >= desktop_height - 2)))'
  # Each page fills the window: what stands out from the corners of a
  # photograph lies where the page's own content, scaled to the window,
  # lies (within the pixels that scaling blends).
  for page in "${pages[@]}"; do
    IFS=: read -r name first _ <<<"$page"
    read -r w h x y <<<"$(trimmed "$work/record/pause-$first.png")"
    native=$(identify -format '%w %h' "$work/record/pause-$first.png")
    read -r nw nh <<<"$native"
    filled=no
    while IFS= read -r shot; do
      read -r sw sh sx sy <<<"$(trimmed "$shot")"
      if (((sx - x * width / nw) ** 2 <= 9 && (sy - y * height / nh) ** 2 <= 9 &&
           (sw - w * width / nw) ** 2 <= 9 && (sh - h * height / nh) ** 2 <= 9)); then
        filled=yes
        break
      fi
    done < <(shots_for "$name")
    [ $filled = yes ] && pass "4:3: the $name fills the window ($(basename "$shot"))" ||
      fail "4:3: no photograph shows the $name filling the window"
  done
else
  fail "4:3: no window"
fi

# --- Square pixels: every page at scale 1, centred in the window of every
# mode (720 x 480), pixel for pixel the recording.
if [ "$shown" != square ]; then
  :
elif follow_show --aspect=off; then
  check "square pixels: the show ends with status 0 after all its pauses" eval '[ "$status" = 0 ] && [ -f "$work/record/pause-14.png" ]'
  check "square pixels: the window of every mode at scale 1" [ "$size" = "720 480" ]
  check "square pixels: one window size across every page ($(wc -l <"$work/sizes") looks)" one_size
  declare -A recorded=()
  for file in "$work"/record/pause-*.png; do recorded[$(digest "$file")]=$(basename "$file" .png); done
  for page in "${pages[@]}"; do
    IFS=: read -r name first last <<<"$page"
    read -r from to <<<"$(changed_pauses "$first" "$last")"
    read -r w h <<<"$(identify -format '%w %h' "$work/record/pause-$first.png")"
    crop="${w}x${h}+$(((720 - w) / 2))+$(((480 - h) / 2))"
    matched=
    seen=
    while IFS= read -r shot; do
      convert "$shot" -crop "$crop" +repage "$work/page.png"
      pause=${recorded[$(digest "$work/page.png")]:-}
      [ -n "$pause" ] || continue
      seen+=" $pause"
      number=$((10#${pause#pause-}))
      if ((number >= from && number <= to)); then
        matched=$pause
        break
      fi
    done < <(shots_for "$name")
    [ -n "$matched" ] && pass "square pixels: the $name in the window is the recorded $matched.png" ||
      fail "square pixels: no photograph shows the $name as recorded at pauses $from to $to (matched:${seen:- none})"
  done
else
  fail "square pixels: no window"
fi

finish "one window size ($shown)"
