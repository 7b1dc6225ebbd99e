#!/usr/bin/env bash
# A headless recording ended by SIGTERM at one moment or another leaves no
# temporary file in its folder: each file being written has no name there
# until it is whole. The moments are spread over the show's run (about a
# quarter of a second here); whatever they hit, the folder must hold only the
# recording's own files, and the program must end by the signal or, if the
# show was over first, with 0. (A file is written for well under a
# millisecond, so few of these moments fall inside one; the output file's
# own tests end a writer there on purpose.)
#
# Usage: terminated_recording_leaves_no_temporary.sh TORVELD
set -uo pipefail
torveld=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

runs=20
for run in $(seq 1 "$runs"); do
  folder=$work/record-$run
  # Bounded: a show that hangs is killed and reported.
  timeout -s KILL 30 "$torveld" --display=headless --record="$folder" </dev/null >/dev/null 2>&1 &
  pid=$!
  # From 0 to 380 ms after the start, 20 ms apart.
  sleep "0.$(printf '%03d' $(( (run - 1) * 20 )))"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  if [ "$status" != 143 ] && [ "$status" != 0 ]; then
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
echo "$runs recordings ended by SIGTERM at moments from 0 to 380 ms: no temporary left"
