#!/usr/bin/env bash
# Records the show with the program itself and keeps the pictures the README
# shows: the notice page, the map page with all its comments, the screenshot
# page and the whole show as an animated GIF. Run it again when the show
# changes, and commit what it made.
#
#   scripts/make-pictures.sh [-h|--help] [OUTPUT_DIR]     (default: docs/images)
#
# It builds the show in build/ first (installing what that needs, saying so
# in one line; the build's output is shown only when it fails, status 1),
# unless TORVELD names a program to record with as it stands, as the tests
# do.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

read_only_help "$@"
set -- "${arguments[@]}"
if [ "$#" -gt 1 ]; then
  echo "$script_name: one OUTPUT_DIR at most (try '$script_name --help')" >&2
  exit 2
fi
out=${1:-$root/docs/images}

if [ -z "${TORVELD:-}" ]; then
  "$root/scripts/install-deps.sh"
  say "building the show in build/ (the first time takes a few minutes)"
  here=$(pwd)
  cd "$root"
  quietly cmake --preset normal
  quietly cmake --build --preset normal -j "$(build_jobs)" --target torveld screenshots
  cd "$here"
  TORVELD=$root/build/bin/torveld
fi
program=$(cd "$(dirname "$TORVELD")" && pwd)/$(basename "$TORVELD")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# From an empty folder: the program finds its screenshot files in its data
# folder, and no stray screenshot file of a user's can come first.
mkdir "$work/here"
(cd "$work/here" && "$program" --display=headless --record="$work/record" </dev/null >/dev/null)

# The height of a PNG picture: bytes 20 to 23, most significant first.
png_height() { od -An -tu1 -j20 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }

# The map page with all its comments is the last picture 480 rows high.
map_page=
for picture in "$work"/record/pause-*.png; do
  if [ "$(png_height "$picture")" -eq 480 ]; then map_page=$picture; fi
done
if [ -z "$map_page" ]; then
  echo "make-pictures: the recording holds no picture of the map page" >&2
  exit 1
fi

# Each file is written beside its target and renamed into place, so a link or
# a file of that name already there is replaced, never written through.
mkdir -p "$out"
put() {
  local temporary
  temporary=$(mktemp "$out/.$2.XXXXXX")
  cat "$1" >"$temporary"
  chmod 0644 "$temporary"
  mv -f -T "$temporary" "$out/$2"
}
put "$work/record/pause-01.png" notice-page.png
put "$map_page" map-page.png
put "$work/record/final.png" screenshot-page.png
put "$work/record/show.gif" show.gif
echo "make-pictures: notice-page.png map-page.png screenshot-page.png show.gif in $out"
