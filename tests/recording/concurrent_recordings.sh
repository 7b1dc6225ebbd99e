#!/usr/bin/env bash
# Two recordings into one folder at once: one show that fails at its last
# page (an empty fmkit.sc2 in its folder), one that runs through, both
# --record=same, started together again and again. Whichever way each race
# goes, the folder must hold one whole recording: its frames.txt lists only
# pictures that are there, and every picture there is listed; a run that
# found the folder taken was refused with status 2 and its message, before
# anything was written. Every other race starts with no folder at all, so
# that both make it at once. Nothing here depends on how the races fall.
# The races FIRST to LAST of the thirty are run (all unless given), so that
# the thirty can be shared among tests that run side by side, each in a
# folder of its own.
#
# Usage: concurrent_recordings.sh TORVELD [FIRST LAST]
set -uo pipefail
torveld=$(realpath "$1")
first=${2:-1}
last=${3:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
mkdir "$work/failing" "$work/normal"
: >"$work/failing/fmkit.sc2"
record=$work/same
busy="torveld: cannot record into '$record': another recording into it is under way"

refused=0
for run in $(seq "$first" "$last"); do
  [ $((run % 2)) = 1 ] && rm -rf "$record"
  (cd "$work/failing" && exec timeout -s KILL 60 "$torveld" --display=headless --record="$record" \
    </dev/null >"$work/failing.out" 2>"$work/failing.err") &
  failing=$!
  (cd "$work/normal" && exec timeout -s KILL 60 "$torveld" --display=headless --record="$record" \
    </dev/null >/dev/null 2>"$work/normal.err") &
  normal=$!
  wait "$failing"
  failing_status=$?
  wait "$normal"
  normal_status=$?
  case $failing_status in
    255) ;;
    2) grep -qxF "$busy" "$work/failing.err" || fail "run $run: the failing show ended 2 with: $(cat "$work/failing.err")"
       refused=$((refused + 1)) ;;
    *) fail "run $run: the failing show ended with $failing_status: $(cat "$work/failing.err")" ;;
  esac
  case $normal_status in
    0) ;;
    2) grep -qxF "$busy" "$work/normal.err" || fail "run $run: the normal show ended 2 with: $(cat "$work/normal.err")"
       refused=$((refused + 1)) ;;
    *) fail "run $run: the normal show ended with $normal_status: $(cat "$work/normal.err")" ;;
  esac
  [ -f "$record/frames.txt" ] || fail "run $run: no frames.txt"
  listed=$(sed -n "s/^file '\(.*\)'$/\1/p" "$record/frames.txt" | sort -u)
  for name in $listed; do
    [ -f "$record/$name" ] || fail "run $run: frames.txt lists $name, which the folder does not hold"
  done
  for picture in "$record"/pause-*.png; do
    grep -qxF "$(basename "$picture")" <<<"$listed" || fail "run $run: $(basename "$picture") is not in frames.txt"
  done
  leftover=$(find "$record" -name '.torveld-*' | head -1)
  [ -z "$leftover" ] || fail "run $run: a temporary is left: $leftover"
done
echo "races $first to $last of two recordings into one folder: one whole recording each time ($refused runs refused as busy)"
