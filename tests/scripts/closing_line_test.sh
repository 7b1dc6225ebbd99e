#!/usr/bin/env bash
# scripts/test.sh runs every step whatever the one before it gave, and ends
# with one line that counts the tests of all steps, "N passed, N failed,
# N skipped", from CTest's own results; a step that does not build counts as
# one failed test, the web step without emscripten as one skipped; the status
# is 1 when anything failed. It runs on a stand-in project (test_sh_project/)
# with real CMake and CTest: three passing tests, one unsteady and one
# skipping in each of its three builds.
#
# Usage: closing_line_test.sh SOURCE_DIR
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

# FIXTURE_FAIL | FIXTURE_BREAK | emcc | status | closing line | a step's line
while IFS='|' read -r failing broken emcc expected_status closing step_line; do
  [ -n "$closing" ] || continue
  path=$PATH
  if [ "$emcc" = no ]; then
    mv "$stubs/emcc" "$work/emcc.away"
    path="$stubs:$work/no-emcc"
  fi
  status=0
  (cd "$work" && FIXTURE_FAIL=$failing FIXTURE_BREAK=$broken PATH=$path \
    exec "$tree/scripts/test.sh" </dev/null >"$work/out" 2>"$work/err") || status=$?
  [ "$emcc" = no ] && mv "$work/emcc.away" "$stubs/emcc"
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
done <<'EOF'
||yes|0|12 passed, 0 failed, 3 skipped|the normal build: 4 passed, 0 failed, 1 skipped
normal||yes|1|11 passed, 1 failed, 3 skipped|the normal build: 3 passed, 1 failed, 1 skipped
sanitize web||yes|1|10 passed, 2 failed, 3 skipped|the web page: 3 passed, 1 failed, 1 skipped
|normal|yes|1|8 passed, 1 failed, 2 skipped|the normal build: 0 passed, 1 failed, 0 skipped (it did not build)
normal|sanitize|yes|1|7 passed, 2 failed, 2 skipped|the sanitizer build: 0 passed, 1 failed, 0 skipped (it did not build)
||no|0|8 passed, 0 failed, 3 skipped|the web page: 0 passed, 0 failed, 1 skipped (emscripten (emcc) is not installed and could not be)
EOF
finish "every step runs; the closing line counts the tests of all of them, a broken build and a missing emscripten"
