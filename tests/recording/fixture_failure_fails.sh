#!/usr/bin/env bash
# A suite whose shared fixture cannot be made must fail its tests, never skip
# them: a skipped test passes the run. The show's GIF suite is run with no
# temporary folder to record into, so that its recording fails.
#
# Usage: fixture_failure_fails.sh TORVELD_TESTS
set -uo pipefail
tests=$1
output=$(TMPDIR=/nonexistent/torveld-no-such-folder "$tests" --gtest_filter='*/ShowGif.*' 2>&1)
status=$?
fail() {
  echo "FAIL: $1"
  printf '%s\n' "$output" | tail -n 20
  exit 1
}
[ "$status" -ne 0 ] || fail "the suite passed without its recording (status 0)"
if printf '%s\n' "$output" | grep -q '^\[  SKIPPED \]'; then
  fail "tests were skipped instead of failing"
fi
# Each of its four tests, for each of the GIF's two aspects.
failed=$(printf '%s\n' "$output" | grep -c '^\[  FAILED  \] Aspects/ShowGif\.[A-Za-z]*/[a-z_]*, where GetParam() = [a-z_]* (')
[ "$failed" -eq 8 ] || fail "$failed of the suite's 8 tests failed"
printf '%s\n' "$output" | grep -q 'the recorded show could not be read: .*temp_directory_path' ||
  fail "the failures do not give the cause"
echo "the suite's 8 tests fail, with the cause, when its recording cannot be made"
