#!/usr/bin/env bash
# show.gif as another decoder plays it: ImageMagick composes the frames
# (transparent pixels, frames restored to previous) into the screens a viewer
# sees, and those must be the recorded pictures exactly, each in the middle
# of the 720 x 480 screen on black: the notice page at the start and after
# its first blink turns back, every later pause, and the final screen.
#
# Usage: show_gif_in_imagemagick.sh TORVELD
set -uo pipefail
torveld=$(realpath "$1")
source "$(dirname "$0")/../support/require_tools.sh"
require_tools convert compare
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
mkdir "$work/here"
(cd "$work/here" && timeout -s KILL 60 "$torveld" --display=headless --record="$work/record" </dev/null >/dev/null) ||
  fail "the headless recording did not end with 0"
record=$work/record

# 434 blink phases, then the 13 other pauses, the last one the final screen.
frames=$(identify "$record/show.gif" | wc -l)
[ "$frames" = 447 ] || fail "show.gif has $frames frames, not 447"
# The screens of frames 0 to 2 and 434 to 446 (ImageMagick keeps the frame
# numbers in the names); the others are composed on the way and dropped.
convert -limit memory 2GiB -limit map 4GiB -limit area 2GiB -limit disk 8GiB "$record/show.gif" -coalesce \
  -delete 3-433 "$work/frame-%03d.png" 2>"$work/convert.err" || fail "convert: $(head -c 300 "$work/convert.err")"

# Whether frame k shows the picture in the middle of black, pixel for pixel.
shows() {
  convert -size 720x480 xc:black "$2" -gravity center -composite "$work/expected.png"
  [ "$(compare -metric AE "$work/frame-$(printf %03d "$1").png" "$work/expected.png" null: 2>&1)" = 0 ]
}
shows 0 "$record/pause-01.png" || fail "the first frame is not the notice page"
! shows 1 "$record/pause-01.png" || fail "the second frame does not blink"
shows 2 "$record/pause-01.png" || fail "the notice page does not come back after the first blink turn"
for pause in $(seq 2 14); do
  shows $((432 + pause)) "$record/pause-$(printf %02d "$pause").png" || fail "frame $((432 + pause)) is not pause $pause"
done
shows 446 "$record/final.png" || fail "the last frame is not the final screen"
echo "ImageMagick composes show.gif into the recorded pictures: the notice page, its blink, 13 pauses, the final screen"
