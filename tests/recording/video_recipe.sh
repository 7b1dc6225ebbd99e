#!/usr/bin/env bash
# The README's video recipes, each run as written on a headless recording: the
# video must be 960 x 720 from start to end with square pixels (every page at
# 4:3), in yuv420p, and as long as the timeline says; the recipe that adds the
# captions must give a subtitle track. Skipped (77) where ffmpeg or ffprobe is
# not installed.
#
# Each recipe is its own test: RECIPE is plain (the first line, without
# captions) or captions (the second).
#
# With an installed README and a manual page instead, the installed README
# is checked: the section of it that the manual page names must be there and
# hold the two recipes. A recipe there that is the README's very line is the
# same command on the same recording, which the README's own tests run; only
# a line of its own is run here.
#
# Usage: video_recipe.sh TORVELD README RECIPE
#        video_recipe.sh TORVELD README INSTALLED_README MANUAL_PAGE
set -uo pipefail
torveld=$(realpath "$1")
readme=$(realpath "$2")
source "$(dirname "$0")/../support/require_tools.sh"
require_tools ffmpeg ffprobe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# The lines of a README that make the video: without and with captions.
recipes_of() {
  grep -E '^ffmpeg -f concat -i DIR/frames.txt ' "$1"
}
mapfile -t readme_recipes < <(recipes_of "$readme")
[ "${#readme_recipes[@]}" = 2 ] || fail "the README has not the two ffmpeg lines: ${readme_recipes[*]}"

if [ "$#" = 4 ]; then
  installed=$(realpath "$3")
  manual=$4
  section=$(tr '\n\t' '  ' <"$manual" | grep -o 'section "[^"]*"' | head -1 | sed 's/^section "\(.*\)"$/\1/')
  [ -n "$section" ] || fail "the manual page names no section of the README"
  grep -qxF "## $section" "$installed" || fail "the README has no section \"$section\", which the manual page names"
  # From that section on, to the next.
  awk -v head="## $section" '$0 == head { inside = 1; next } inside && /^## / { exit } inside { print }' \
    "$installed" >"$work/section.md"
  mapfile -t section_recipes < <(recipes_of "$work/section.md")
  [ "${#section_recipes[@]}" = 2 ] || fail "the installed README has not the two ffmpeg lines: ${section_recipes[*]}"
  recipes=()
  for index in 0 1; do
    if [ "${section_recipes[$index]}" = "${readme_recipes[$index]}" ]; then
      echo "recipe $((index + 1)): the README's own line, made by its own test"
    else
      recipes+=("${section_recipes[$index]}")
    fi
  done
  [ "${#recipes[@]}" -gt 0 ] || { echo "the installed README's section \"$section\" holds the README's two recipes"; exit 0; }
else
  case ${3:-} in
    plain) recipes=("${readme_recipes[0]}") ;;
    captions) recipes=("${readme_recipes[1]}") ;;
    *) fail "the recipe is '${3:-}', not plain or captions" ;;
  esac
fi

mkdir "$work/here"
(cd "$work/here" && timeout -s KILL 60 "$torveld" --display=headless --record="$work/DIR" </dev/null >/dev/null) ||
  fail "the headless recording did not end with 0"

# The timeline's length: every duration, the last picture's included.
expected=$(awk '$1 == "duration" { total += $2 } END { printf "%.2f", total }' "$work/DIR/frames.txt")

probe() { ffprobe -v error -select_streams v:0 -show_entries "$1" -of default=noprint_wrappers=1:nokey=1 "$work/show.mp4"; }

for recipe in "${recipes[@]}"; do
  # The recipe as the README gives it, with DIR standing for the recording,
  # told to be quiet and to write over nothing it should not ask about.
  run=${recipe// -i DIR\// -i $work/DIR/}
  run=${run/#ffmpeg /ffmpeg -loglevel error -y -nostdin }
  rm -f "$work/show.mp4"
  (cd "$work" && timeout -s KILL 240 bash -c "$run") >"$work/ffmpeg.log" 2>&1 ||
    fail "the recipe failed: $recipe: $(tail -n 5 "$work/ffmpeg.log")"
  [ -s "$work/show.mp4" ] || fail "the recipe made no show.mp4: $recipe"
  size=$(probe stream=width,height | paste -sd x)
  [ "$size" = "960x720" ] || fail "the video is $size, not 960x720: $recipe"
  format=$(probe stream=pix_fmt)
  [ "$format" = "yuv420p" ] || fail "the video's pixels are $format, not yuv420p: $recipe"
  aspect=$(probe stream=sample_aspect_ratio)
  [ "$aspect" = "1:1" ] || [ "$aspect" = "N/A" ] || fail "the video's pixels are not square: $aspect: $recipe"
  # Every frame the same size: no frame of another page's shape.
  # (ffprobe ends a frame's row with an empty field of side data, and may add
  # an empty row.)
  sizes=$(ffprobe -v error -select_streams v:0 -show_entries frame=width,height -of csv=p=0 "$work/show.mp4" |
    sed 's/,*$//; /^$/d' | sort -u)
  [ "$sizes" = "960,720" ] || fail "frames of other sizes: $(printf '%s' "$sizes" | tr '\n' ' '): $recipe"
  length=$(ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 "$work/show.mp4")
  awk -v a="$length" -v b="$expected" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.5) }' ||
    fail "the video lasts $length s, the timeline $expected s: $recipe"
  subtitles=$(ffprobe -v error -select_streams s -show_entries stream=codec_name -of csv=p=0 "$work/show.mp4")
  if [[ "$recipe" == *show.vtt* ]]; then
    [ "$subtitles" = "mov_text" ] || fail "the captioned video has no subtitle track ($subtitles): $recipe"
  fi
  echo "show.mp4: 960x720, yuv420p, $length s for a timeline of $expected s${subtitles:+, subtitles $subtitles}"
done
