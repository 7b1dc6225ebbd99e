#!/usr/bin/env bash
# A replay that replays nothing fails, with a line that says why: a corpus
# that does not exist, a folder without an input, no path at all; one input
# among them that is missing fails the run even when others replay.
#
# Usage: replay_of_nothing_fails.sh REPLAY_PROGRAM
set -uo pipefail
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty" "$work/inputs"
printf 'abc' >"$work/inputs/one"
failures=0

# arguments (words) | expected status | words on standard error (empty: none)
while IFS='|' read -r arguments expected words; do
  read -r -a argv <<<"${arguments//@/$work}"
  words=${words//@/$work}
  status=0
  "$replay" "${argv[@]}" >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" != "$expected" ]; then
    echo "FAIL: replay ${arguments}: status $status, not $expected; standard error: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  elif [ -n "$words" ] && ! grep -qF "$words" "$work/err"; then
    echo "FAIL: replay ${arguments}: no '$words' on standard error: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  fi
done <<'ROWS'
@/nonexistent/corpus|1|no such input or folder: @/nonexistent/corpus
@/empty|1|the folder @/empty holds no input
|1|no input was replayed
@/inputs @/nonexistent|1|no such input or folder: @/nonexistent
@/inputs|0|
@/inputs/one|0|
ROWS
[ "$failures" = 0 ] || exit 1
echo "a replay of nothing fails, with its cause; one of something passes"
