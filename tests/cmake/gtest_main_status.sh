#!/usr/bin/env bash
# The test programs' main ends a run with 0 when every case passed, 77 (which
# CTest counts as skipped) when a case skipped and none failed, and 1 when a
# case failed, whatever skipped beside it: a suite run as one test can then
# neither pass with a case that did not run nor hide a failure as a skip.
# Its output names the case that failed.
#
# Usage: gtest_main_status.sh GTEST_MAIN_STATUS_PROGRAM
set -uo pipefail
program=$1
failures=0
# skips | fails | status | the line that names the case (empty: none)
while IFS='|' read -r skips fails expected line; do
  [ -n "$expected" ] || continue
  status=0
  output=$(env ${skips:+TORVELD_CASE_SKIPS=1} ${fails:+TORVELD_CASE_FAILS=1} "$program" 2>&1) || status=$?
  if [ "$status" != "$expected" ]; then
    echo "FAIL: skips '$skips', fails '$fails': status $status, not $expected"
    failures=$((failures + 1))
  elif [ -n "$line" ] && ! grep -qF -- "$line" <<<"$output"; then
    echo "FAIL: skips '$skips', fails '$fails': no line '$line' in the output"
    failures=$((failures + 1))
  fi
done <<'ROWS'
||0|
yes||77|[  SKIPPED ] MainStatus.SkipsWhenAsked
|yes|1|[  FAILED  ] MainStatus.FailsWhenAsked
yes|yes|1|[  FAILED  ] MainStatus.FailsWhenAsked
ROWS
[ "$failures" = 0 ] || exit 1
echo "the main ends with 0 on a pass, 77 on a skip, 1 on a failure with or without a skip"
