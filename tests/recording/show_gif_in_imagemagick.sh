#!/usr/bin/env bash
# show.gif as another decoder plays it: ImageMagick composes the frames
# (transparent pixels, frames restored to previous) into the screens a viewer
# sees, and those must be the recorded pictures exactly, each filling the
# 720 x 540 screen at 4:3 scaled sharp (ImageMagick's point filter, nearest
# sampling), or with --aspect=off each at its own pixels in the middle of the
# 720 x 480 screen on black: the notice page at the start and after its first
# blink turns back, every later pause, and the final screen.
#
# Usage: show_gif_in_imagemagick.sh TORVELD [--aspect=off]
set -uo pipefail
torveld=$(realpath "$1")
aspect=${2:-}
source "$(dirname "$0")/../support/require_tools.sh"
require_tools convert compare
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
mkdir "$work/here"
(cd "$work/here" && timeout -s KILL 60 "$torveld" --display=headless --record="$work/record" $aspect </dev/null >/dev/null) ||
  fail "the headless recording did not end with 0"
record=$work/record

# 434 blink phases, then the 13 other pauses, the last one the final screen.
frames=$(identify "$record/show.gif" | wc -l)
[ "$frames" = 447 ] || fail "show.gif has $frames frames, not 447"
# The screens of frames 0 to 2 and 434 to 446 (named by their frame
# numbers). The frames are composed in two halves, so that ImageMagick never
# holds more than half of the show's screens (its resource policy has room
# for fewer than 447 at 720 x 540): the first half up to frame 220, a visible
# blink phase that the player keeps; then that screen as a whole first frame
# under frames 221 to 446.
limits=(-limit memory 2GiB -limit map 4GiB -limit area 2GiB -limit disk 8GiB)
convert "${limits[@]}" "$record/show.gif[0-220]" -coalesce -delete 3-219 "$work/first-%03d.png" \
  2>"$work/convert.err" || fail "convert: $(head -c 300 "$work/convert.err")"
for k in 0 1 2; do mv "$work/first-00$k.png" "$work/frame-00$k.png" || fail "no screen of frame $k"; done
convert "${limits[@]}" "$work/first-220.png" -set dispose none "$record/show.gif[221-446]" -coalesce \
  -delete 0-213 "$work/second-%03d.png" 2>"$work/convert.err" || fail "convert: $(head -c 300 "$work/convert.err")"
for k in $(seq 434 446); do mv "$work/second-$k.png" "$work/frame-$k.png" || fail "no screen of frame $k"; done

# Whether frame k shows the picture as the animation places it, pixel for pixel.
shows() {
  if [ "$aspect" = --aspect=off ]; then
    convert -size 720x480 xc:black "$2" -gravity center -composite "$work/expected.png"
  else
    convert "$2" -filter point -resize '720x540!' "$work/expected.png"
  fi
  [ "$(compare -metric AE "$work/frame-$(printf %03d "$1").png" "$work/expected.png" null: 2>&1)" = 0 ]
}
shows 0 "$record/pause-01.png" || fail "the first frame is not the notice page"
! shows 1 "$record/pause-01.png" || fail "the second frame does not blink"
shows 2 "$record/pause-01.png" || fail "the notice page does not come back after the first blink turn"
for pause in $(seq 2 14); do
  shows $((432 + pause)) "$record/pause-$(printf %02d "$pause").png" || fail "frame $((432 + pause)) is not pause $pause"
done
shows 446 "$record/final.png" || fail "the last frame is not the final screen"
size=$(identify -format '%Wx%H\n' "$record/show.gif[0]")
expected_size=720x540
[ "$aspect" = --aspect=off ] && expected_size=720x480
[ "$size" = "$expected_size" ] || fail "show.gif is $size, not $expected_size"
echo "ImageMagick composes show.gif ($size) into the recorded pictures: the notice page, its blink, 13 pauses, the final screen"
