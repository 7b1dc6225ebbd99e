#!/usr/bin/env bash
# The window as a user meets it: torveld in a real window on a private Xvfb
# server, keys typed with xdotool, the window photographed with ImageMagick.
#
#   window_under_xvfb.sh TORVELD CLOSE_WINDOW
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

torveld=$(realpath "$1")
close_window=$(realpath "$2")
source "$(dirname "$0")/../../support/xvfb_session.sh"
require_tools Xvfb xdotool import convert compare md5sum

start_xvfb 1600x1200x24

# Waits up to $1 seconds for the show to end and sets status to its exit
# status, or to "timeout". (Not in a subshell: only this shell can wait for it.)
status=
await_show() {
  local limit=$1
  status=timeout
  for _ in $(seq $((limit * 10))); do
    if ! kill -0 "$show_pid" 2>/dev/null; then
      status=0
      wait "$show_pid" || status=$?
      show_pid=
      return
    fi
    sleep 0.1
  done
}

# A photograph of the window; bounded, since import can hang on a window that
# goes away under it.
shot() { timeout 5 import -window "$window_id" "$1"; }

# The colours (#RRGGBB) in a rectangle of a picture, one per line.
colours() { convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 -unique-colors txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u; }
has_colour() { colours "$1" "$2" "$3" "$4" "$5" | grep -qx "$6"; }
only_colour() { [ "$(colours "$1" "$2" "$3" "$4" "$5")" = "$6" ]; }

# A text cell's rectangle at scale 1 without aspect: 9 x 16 pixels, in the
# window of every mode (720 x 480), where the text page lies 40 rows down.
page_top=40
cell() { echo "$((($2 - 1) * 9)) $((($1 - 1) * 16 + page_top)) 9 16"; }
# The text page in a screenshot of that window, as the recording has it.
text_page() { convert "$1" -crop 720x400+0+$page_top +repage "$2"; }

blue='#0000AA'
light_cyan='#55FFFF'
white='#FFFFFF'
black='#000000'

wait_for_notice() {
  for _ in $(seq 50); do
    shot "$work/notice.png" 2>/dev/null && only_colour "$work/notice.png" $(cell 1 1) "$blue" && return 0
    sleep 0.1
  done
  fail "the notice page did not appear"
  return 1
}

focus() { xdotool windowfocus --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id" 2>/dev/null; }

# --- The notice page at scale 1 without aspect: window pixels are the frame's.
start_show --scale=1 --aspect=off --record="$work/record"
wait_for_notice
geometry=$(identify -format '%wx%h' "$work/notice.png")
[ "$geometry" = 720x480 ] && pass "the window of every mode at scale 1" || fail "window is $geometry, not 720x480"
only_colour "$work/notice.png" 0 0 720 "$page_top" "$black" && only_colour "$work/notice.png" 0 440 720 40 "$black" &&
  pass "black above and below the text page" || fail "around the text page: $(colours "$work/notice.png" 0 0 720 40)"
[ "$(xdotool getwindowname "$window_id")" = torveld ] && pass "title" || fail "window title"
only_colour "$work/notice.png" $(cell 1 1) "$blue" && pass "blank cell is blue" || fail "blank cell"
{ has_colour "$work/notice.png" $(cell 3 9) "$light_cyan" && has_colour "$work/notice.png" $(cell 3 9) "$blue"; } &&
  pass "shaded border is light cyan on blue" || fail "shaded border: $(colours "$work/notice.png" $(cell 3 9))"
{ has_colour "$work/notice.png" $(cell 22 36) "$white" && has_colour "$work/notice.png" $(cell 22 36) "$black"; } &&
  pass "contact line is white on black" || fail "contact line: $(colours "$work/notice.png" $(cell 22 36))"

# Blinking goes on while the show waits: BONUS! (row 19, column 11) is white
# on blue in one phase and blue alone in the other. The photographs are
# matched to the recording once the pause has ended, below.
seen_on=no
seen_off=no
for n in $(seq 30); do
  shot "$work/blink-$n.png" || continue
  if has_colour "$work/blink-$n.png" $(cell 19 11) "$white"; then seen_on=yes; else seen_off=yes; fi
  sleep 0.07
done
[ $seen_on = yes ] && [ $seen_off = yes ] && pass "blinking" || fail "no blinking (shown: $seen_on, hidden: $seen_off)"

# Ctrl+F5 saves the screen at its native size; it and Alt+Enter belong to the
# window and do not end the pause. Links planted under the names of the next
# half minute (a loaded machine may take seconds to deliver the key) are taken
# names: never followed, never replaced. The clock is read once, so that no
# second of the half minute is left out however long the loop takes.
echo kept >"$work/victim"
now=$(date +%s)
for s in $(seq 0 29); do
  ln -s "$work/victim" "$run_dir/torveld-$(date -d "@$((now + s))" +%Y%m%d-%H%M%S).png"
done
focus
xdotool key ctrl+F5
saved=
for _ in $(seq 30); do
  saved=$(find "$run_dir" -maxdepth 1 -type f -name 'torveld-*.png' | head -n 1)
  [ -n "$saved" ] && [ -s "$saved" ] && break
  sleep 0.1
done
if [ -n "$saved" ] && [ -s "$saved" ]; then
  [ "$(identify -format '%wx%h' "$saved")" = 720x400 ] && pass "Ctrl+F5 saved $(basename "$saved")" || fail "saved screen size"
  only_colour "$saved" $(page_top=0; cell 1 1) "$blue" && pass "saved screen shows the notice" || fail "saved screen contents"
  case "$saved" in
    *-2.png) pass "Ctrl+F5 took the next number beside a link" ;;
    *) fail "Ctrl+F5 saved as $(basename "$saved"), not beside the link" ;;
  esac
else
  fail "Ctrl+F5 saved no file"
fi
[ "$(cat "$work/victim")" = kept ] && pass "Ctrl+F5 wrote nothing through a link" || fail "Ctrl+F5 wrote through a link"
find "$run_dir" -maxdepth 1 -type l -name 'torveld-*.png' -delete
xdotool key alt+Return
sleep 0.5
kill -0 "$show_pid" 2>/dev/null && pass "window keys do not end the pause" || fail "a window key ended the show"

# Keys end the pauses, one each, until the show ends with status 0: keys that
# type characters and keys that give scan codes alike. The window is
# photographed after each key.
keys=(F1 space ctrl+c Escape a Up Return)
for i in $(seq 0 399); do
  kill -0 "$show_pid" 2>/dev/null || break
  # The window may go away between the look and the key.
  focus || true
  xdotool key "${keys[i % ${#keys[@]}]}" 2>/dev/null || true
  sleep 0.3
  shot "$work/walk-$i.png" 2>/dev/null || rm -f "$work/walk-$i.png"
done
await_show 5
[ "$status" = 0 ] && pass "keys end the show with status 0" || { fail "show ended with $status"; cat "$work/stdout" "$work/stderr"; }

# What was drawn onto a page after its first picture (the map's comments,
# the screenshot page's texts) reaches the screen whole: a photograph of a
# pause after the page's first equals its recording. The window is full
# screen by then (Alt+Enter above): the page lies centred at the largest
# whole scale at which the window of every mode (720 x 480) fits, each of its
# pixels a square block, sampled back to one.
digest() { convert "$1" -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
declare -A recorded=()
for file in "$work"/record/pause-*.png; do recorded[$(digest "$file")]=$(basename "$file" .png); done
for page in "map page:02:07:640:480" "screenshot page:08:14:640:350"; do
  IFS=: read -r name first last w h <<<"$page"
  matched=
  seen=
  for shot_file in "$work"/walk-*.png; do
    [ -f "$shot_file" ] || continue
    read -r sw sh <<<"$(identify -format '%w %h' "$shot_file")"
    scale=$((sw / 720 < sh / 480 ? sw / 720 : sh / 480))
    ((scale >= 1)) || continue
    convert "$shot_file" -crop "$((w * scale))x$((h * scale))+$(((sw - w * scale) / 2))+$(((sh - h * scale) / 2))" \
      +repage -sample "${w}x${h}" "$work/page.png"
    pause=${recorded[$(digest "$work/page.png")]:-}
    [ -n "$pause" ] || continue
    seen+=" $pause"
    number=$((10#${pause#pause-}))
    if ((number > 10#$first && number <= 10#$last)); then matched=$pause; break; fi
  done
  [ -n "$matched" ] && pass "the $name drawn in parts is the recorded $matched.png" ||
    fail "no photograph shows the $name as recorded after its first pause (matched:${seen:- none})"
done

# The recording of the first pause is the window's picture of that moment
# exactly, in the blink phase that shows the blinking words.
matched=no
if [ -f "$work/record/pause-01.png" ]; then
  for shot_file in "$work"/blink-*.png; do
    text_page "$shot_file" "$work/page.png"
    if [ "$(compare -metric AE "$work/page.png" "$work/record/pause-01.png" null: 2>&1)" = 0 ]; then matched=yes; break; fi
  done
fi
[ $matched = yes ] && pass "window matches the recorded pause-01.png" || fail "no window screenshot equals pause-01.png"

# The other blink phase is the same page with its blinking words hidden:
# "BONUS!" (row 19, columns 11 to 16) blue, "DOUBLE BONUS!" (row 20, columns
# 11 to 23) red, each cell its background alone.
matched=no
if [ -f "$work/record/pause-01.png" ]; then
  convert "$work/record/pause-01.png" +antialias -fill "$blue" -draw "rectangle 90,288 143,303" \
    -fill '#AA0000' -draw "rectangle 90,304 206,319" "$work/hidden.png"
  for shot_file in "$work"/blink-*.png; do
    text_page "$shot_file" "$work/page.png"
    if [ "$(compare -metric AE "$work/page.png" "$work/hidden.png" null: 2>&1)" = 0 ]; then matched=yes; break; fi
  done
fi
[ $matched = yes ] && pass "the hidden blink phase is pause-01.png with its blinking words hidden" ||
  fail "no window screenshot shows pause-01.png with its blinking words hidden"

# --- Closing the window ends the program at once with status 130.
start_show --scale=1 --aspect=off
wait_for_notice
"$close_window" "$window_id"
await_show 5
[ "$status" = 130 ] && pass "closing the window ends with 130" || { fail "after closing the window: $status"; cat "$work/stdout" "$work/stderr"; }
xdotool search --onlyvisible --name '^torveld$' >/dev/null && fail "the window is still there" || pass "window gone"

# --- An interrupt is Ctrl+C, a key: it ends the notice page's pause, not the program.
start_show --scale=1 --aspect=off
wait_for_notice
kill -INT "$show_pid"
left=no
for _ in $(seq 50); do
  if ! kill -0 "$show_pid" 2>/dev/null; then left=exited; break; fi
  shot "$work/after.png" 2>/dev/null || true
  if [ -f "$work/after.png" ] && ! only_colour "$work/after.png" $(cell 1 1) "$blue"; then left=moved-on; break; fi
  sleep 0.1
done
if [ $left = exited ]; then
  await_show 5
  [ "$status" = 0 ] && pass "interrupt ended the pause; show ended with 0" || fail "after an interrupt: status $status"
elif [ $left = moved-on ]; then
  pass "interrupt ended the pause; the show went on"
  "$close_window" "$window_id"
  await_show 5
else
  fail "an interrupt did not end the pause"
fi

# --- Scaled: at scale 2 without aspect every screen pixel is a 2 x 2 block,
# so the text page (80 rows down in a window of 1440 x 960) sampled back to
# native size is the recording exactly.
page_top=80
start_show --scale=2 --aspect=off --record="$work/record2"
wait_for_notice
for n in $(seq 20); do shot "$work/scaled-$n.png" || true; sleep 0.05; done
focus
xdotool key space
for _ in $(seq 50); do [ -f "$work/record2/pause-01.png" ] && break; sleep 0.1; done
matched=no
for shot_file in "$work"/scaled-*.png; do
  [ "$(identify -format '%wx%h' "$shot_file")" = 1440x960 ] || continue
  convert "$shot_file" -crop 1440x800+0+80 +repage -sample 720x400 "$work/sampled.png"
  if [ "$(compare -metric AE "$work/sampled.png" "$work/record2/pause-01.png" null: 2>&1)" = 0 ]; then matched=yes; break; fi
done
[ $matched = yes ] && pass "the window at scale 2 is the recording scaled" || fail "no scaled screenshot equals pause-01.png"
"$close_window" "$window_id"
await_show 5

# --- 4:3 by default: at scale 2 every page has at least two window pixels
# for each of its own, 1440 x 1080; a window resized by hand keeps its size and
# the page fills the largest 4:3 area in it, centred.
page_top=0
start_show --scale=2
wait_for_notice
geometry=$(identify -format '%wx%h' "$work/notice.png")
[ "$geometry" = 1440x1080 ] && pass "4:3 window at scale 2" || fail "4:3 window at scale 2 is $geometry"
xdotool windowsize "$window_id" 1200 1000
for _ in $(seq 30); do
  shot "$work/resized.png" || continue
  [ "$(identify -format '%wx%h' "$work/resized.png")" = 1200x1000 ] && break
  sleep 0.1
done
sleep 0.3
shot "$work/resized.png"
# The picture: 1200 x 900 at (0, 50), black above and below it; its first
# cell (15 x 36 window pixels) blank and blue.
{ only_colour "$work/resized.png" 0 0 1200 50 "$black" && only_colour "$work/resized.png" 0 950 1200 50 "$black" &&
  only_colour "$work/resized.png" 0 50 15 36 "$blue"; } &&
  pass "resized window: picture centred, letterboxed" || fail "resized window picture"
"$close_window" "$window_id"
await_show 5

# --- With a display server reachable, the window is the default display.
start_show_default() {
  (cd "$run_dir" && exec "$torveld" </dev/null >"$work/stdout" 2>"$work/stderr") &
  show_pid=$!
  window_id=$(timeout 10 xdotool search --sync --onlyvisible --name '^torveld$' | head -n 1) || true
}
start_show_default
if [ -n "$window_id" ]; then
  pass "the window is the default display"
  "$close_window" "$window_id"
  await_show 5
else
  fail "no window by default"
fi

# --- A window asked for where no display server is reachable: a clear message, status 2.
no_window() {
  local what=$1
  shift
  status=0
  env "$@" "$torveld" --display=window </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?
  if [ "$status" = 2 ] && grep -q "display" "$work/stderr"; then pass "$what: status 2, $(cat "$work/stderr")"
  else fail "$what: status $status, $(cat "$work/stderr")"; fi
}
no_window "no display named" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
absent=$((${DISPLAY#:} + 500))
while [ -e "/tmp/.X11-unix/X$absent" ]; do absent=$((absent + 1)); done
no_window "display :$absent not running" -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$absent"

finish window
