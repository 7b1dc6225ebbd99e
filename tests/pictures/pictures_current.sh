#!/usr/bin/env bash
# Checks that the pictures in docs/images are what scripts/make-pictures.sh
# makes now with this build: the same files, each showing the same pixels
# (and, for the GIF, the same frames for the same times).
#
# Usage: pictures_current.sh TORVELD SAME_PICTURES
set -euo pipefail
torveld=$1
same_pictures=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
committed=$root/docs/images

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TORVELD=$torveld "$root/scripts/make-pictures.sh" "$work/images" >/dev/null

status=0
stale() {
  echo "docs/images/$1: $2; run scripts/make-pictures.sh and commit what it makes" >&2
  status=1
}
for made in "$work"/images/*; do
  name=$(basename "$made")
  if [ ! -f "$committed/$name" ]; then
    stale "$name" "missing"
  elif ! "$same_pictures" "$committed/$name" "$made"; then
    stale "$name" "differs from what the show records now"
  fi
done
for kept in "$committed"/*; do
  [ -e "$work/images/$(basename "$kept")" ] || stale "$(basename "$kept")" "no longer made"
done
exit "$status"
