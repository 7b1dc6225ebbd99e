#!/usr/bin/env bash
# scripts/test.sh runs every step whatever the one before it gave, and ends
# with one line that counts the tests of all steps, "N passed, N failed,
# N skipped", from CTest's own results; a step that does not build counts as
# one failed test, the web step without emscripten as one skipped. The status
# is 0 only when every test passed: a failure or a skip ends it with 1, and
# each step's line names the tests that failed or skipped, and the
# GoogleTest cases that failed. A run that passes
# shows only the script's own lines; one that does not shows each test that
# failed or skipped with its whole output. A build log that cannot be written
# (a read-only checkout) is a failed build. It runs on a stand-in project
# (test_sh_project/) with real CMake and CTest: three passing tests, one
# unsteady and one skipping in each of its three builds.
#
# Each run of test.sh configures and tests the stand-in three times, so that
# the cases are three tests run side by side, GROUP naming one: failed_tests
# (tests that fail or skip), failed_builds (a build that fails, emscripten
# missing), clean_run (all passing, an unwritable log, a stray argument).
#
# Usage: closing_line_test.sh SOURCE_DIR GROUP
group=${2:-}
case $group in
  failed_tests | failed_builds | clean_run) ;;
  *) echo "FAIL: the group is '$group', not failed_tests, failed_builds or clean_run"; exit 1 ;;
esac
# shellcheck source=script_fixture.sh
source "$(dirname "$0")/script_fixture.sh"
rm "$stubs/cmake" "$stubs/ctest" "$stubs/cpack"
cp "$(dirname "$0")"/test_sh_project/* "$tree/"
stub emcc 'exit 0'
export CMAKE_BUILD_PARALLEL_LEVEL=2

# A PATH without emscripten: every program of /usr/bin but em*.
mkdir "$work/no-emcc"
for program in /usr/bin/*; do
  case $(basename "$program") in em*) ;; *) ln -s "$program" "$work/no-emcc/" ;; esac
done

# run_test_sh FAILING BROKEN EMCC [NAME=VALUE...]: runs the tree's test.sh,
# its output in $work/out and $work/err; sets status.
run_test_sh() {
  local failing=$1 broken=$2 emcc=$3 path=$PATH
  shift 3
  if [ "$emcc" = no ]; then
    mv "$stubs/emcc" "$work/emcc.away"
    path="$stubs:$work/no-emcc"
  fi
  status=0
  (cd "$work" && FIXTURE_FAIL=$failing FIXTURE_BREAK=$broken PATH=$path \
    exec env "$@" "$tree/scripts/test.sh" </dev/null >"$work/out" 2>"$work/err") || status=$?
  [ "$emcc" = no ] && mv "$work/emcc.away" "$stubs/emcc"
  return 0
}

# group | FIXTURE_FAIL | FIXTURE_BREAK | emcc | status | closing line | a step's line
while IFS='|' read -r row_group failing broken emcc expected_status closing step_line; do
  [ -n "$closing" ] && [ "$row_group" = "$group" ] || continue
  run_test_sh "$failing" "$broken" "$emcc"
  case_name="failing '$failing', broken '$broken', emcc $emcc"
  last=$(tail -n 1 "$work/out")
  [ "$last" = "$closing" ] || fail "$case_name: the last line is '$last', not '$closing'"
  [ "$status" = "$expected_status" ] || fail "$case_name: status $status, not $expected_status"
  grep -qF "test.sh: $step_line" "$work/err" || fail "$case_name: no line '$step_line' in: $(grep '^test.sh:' "$work/err")"
  for step in "the normal build" "the sanitizer build" "the web page"; do
    grep -q "^test.sh: $step: [0-9]* passed" "$work/err" || fail "$case_name: $step did not run"
  done
  if [ -n "$broken" ]; then
    grep -qF "step.sh: the $broken build broken on purpose" "$work/err" || fail "$case_name: the build's output is not shown"
  fi
  for preset in $failing; do
    grep -qF "step.sh: the unsteady test failed in the $preset build" "$work/err" ||
      fail "$case_name: the failed test's output is not shown"
  done
  grep -qF "test.sh: --- skips: the whole output ---" "$work/err" || fail "$case_name: the skipped test is not shown"
  ! grep -qF "a passing test's output" "$work/err" || fail "$case_name: a passing test's output is shown"
done <<'EOF_ROWS'
failed_tests|||yes|1|12 passed, 0 failed, 3 skipped|the normal build: 4 passed, 0 failed, 1 skipped (skipped: skips)
failed_tests|normal||yes|1|11 passed, 1 failed, 3 skipped|the normal build: 3 passed, 1 failed, 1 skipped (failed: unsteady; failed cases: Unsteady.InThe_normal; skipped: skips)
failed_tests|sanitize web||yes|1|10 passed, 2 failed, 3 skipped|the web page: 3 passed, 1 failed, 1 skipped (failed: unsteady; failed cases: Unsteady.InThe_web; skipped: skips)
failed_builds||normal|yes|1|8 passed, 1 failed, 2 skipped|the normal build: 0 passed, 1 failed, 0 skipped (it did not build)
failed_builds|normal|sanitize|yes|1|7 passed, 2 failed, 2 skipped|the sanitizer build: 0 passed, 1 failed, 0 skipped (it did not build)
failed_builds|||no|1|8 passed, 0 failed, 3 skipped|the web page: 0 passed, 0 failed, 1 skipped (emscripten (emcc) is not installed and could not be)
EOF_ROWS

if [ "$group" != clean_run ]; then
  finish "$group: every step runs; the closing line counts the tests of all of them; each case ends it with 1 and names what failed or skipped"
  exit 0
fi

# Everything passes: status 0, and nothing but the script's own lines.
run_test_sh "" "" yes FIXTURE_NO_SKIP=1
[ "$status" = 0 ] || fail "all passing: status $status, not 0"
[ "$(tail -n 1 "$work/out")" = "15 passed, 0 failed, 0 skipped" ] || fail "all passing: the last line is '$(tail -n 1 "$work/out")'"
others=$(grep -v '^test.sh: ' "$work/err" || true)
[ -z "$others" ] || fail "all passing: lines that are not the script's own: $(head -n 5 <<<"$others")"
[ "$(wc -l <"$work/out")" = 1 ] || fail "all passing: standard output is more than the closing line: $(head -n 5 "$work/out")"

# A build log that cannot be written (a folder in its place, which holds even
# for root, to whom a read-only folder is writable) is a failed build.
rm -f "$tree/build/test-sanitize.log"
mkdir "$tree/build/test-sanitize.log"
run_test_sh "" "" yes FIXTURE_NO_SKIP=1
[ "$status" = 1 ] || fail "unwritable log: status $status, not 1"
grep -qF "test.sh: the sanitizer build: 0 passed, 1 failed, 0 skipped (it did not build)" "$work/err" ||
  fail "unwritable log: the sanitizer build was not counted as failed: $(grep '^test.sh:' "$work/err")"
grep -qF "the sanitize build cannot start: its log build/test-sanitize.log cannot be written" "$work/err" ||
  fail "unwritable log: no line says why"
rmdir "$tree/build/test-sanitize.log"

# An argument with control characters is named with them made visible.
run_script out err test.sh $'\e[31mred'
[ "$status" = 2 ] || fail "a stray argument: status $status, not 2"
grep -qF "unexpected argument '\\x1b[31mred'" "$work/err" || fail "a stray argument is not shown made visible: $(cat -v "$work/err")"
! grep -q $'\e' "$work/err" || fail "a stray argument's control character was written raw"

finish "clean_run: a clean run ends with 0 and only its own lines; an unwritable log is a failed build; a stray argument is shown made visible"
