#!/usr/bin/env bash
# A headless recording ended by a signal at one moment or another leaves no
# temporary file in its folder: each file being written has no name there
# until it is whole, or, on a file system without files that have no name,
# holds the signals back while its temporary has one. The moments are spread
# over the show's run (about a quarter of a second here); whatever they hit,
# the folder must hold only the recording's own files, and the program must
# end by the signal or, if the show was over first, with 0. (A file is
# written for well under a millisecond, so few of these moments fall inside
# one; the output file's own tests end a writer there on purpose.)
#
# Usage: terminated_recording_leaves_no_temporary.sh TORVELD [SIGNAL] [--fuse]
#   SIGNAL  TERM (the default) or HUP
#   --fuse  records into a bindfs mount, a FUSE file system without O_TMPFILE;
#           exits 77 (a skip) where bindfs or FUSE cannot run
set -uo pipefail
torveld=$(realpath "$1")
signal=${2:-TERM}
fuse=${3:-}
work=$(mktemp -d)
mounted=
cleanup() {
  [ -n "$mounted" ] && { fusermount -u "$mounted" 2>/dev/null || umount "$mounted" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

root=$work
if [ "$fuse" = --fuse ]; then
  if ! command -v bindfs >/dev/null || [ ! -e /dev/fuse ]; then
    echo "SKIP: bindfs or /dev/fuse missing"
    exit 77
  fi
  mkdir -p "$work/lower" "$work/fuse"
  if ! bindfs "$work/lower" "$work/fuse" 2>"$work/bindfs.err"; then
    echo "SKIP: bindfs cannot mount here: $(cat "$work/bindfs.err")"
    exit 77
  fi
  mounted=$work/fuse
  root=$work/fuse
  # The point of the test: this file system takes no file without a name.
  if python3 -c 'import os,sys; os.open(sys.argv[1], os.O_TMPFILE | os.O_WRONLY, 0o600)' "$root" 2>/dev/null; then
    echo "FAIL: the bindfs mount takes O_TMPFILE files; the named temporaries are not tested"
    exit 1
  fi
fi

status_of_signal=$((128 + $(kill -l "$signal")))
runs=20
for run in $(seq 1 "$runs"); do
  folder=$root/record-$run
  # Bounded: a show that hangs is killed and reported.
  timeout -s KILL 30 "$torveld" --display=headless --record="$folder" </dev/null >/dev/null 2>&1 &
  pid=$!
  # From 0 to 380 ms after the start, 20 ms apart.
  sleep "0.$(printf '%03d' $(( (run - 1) * 20 )))"
  kill -"$signal" "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=$?
  if [ "$status" != "$status_of_signal" ] && [ "$status" != 0 ]; then
    echo "FAIL: run $run ended with status $status"
    exit 1
  fi
  if [ -d "$folder" ]; then
    left=$(find "$folder" -mindepth 1 -name '.torveld-*' -printf '%f ')
    if [ -n "$left" ]; then
      echo "FAIL: run $run (status $status) left $left"
      exit 1
    fi
  fi
done
echo "$runs recordings ended by SIG$signal at moments from 0 to 380 ms${fuse:+ on bindfs}: no temporary left"
