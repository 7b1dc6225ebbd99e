#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test in three
# steps: the normal build (build/), the sanitizer build (build-sanitize/,
# address and undefined behaviour) and the web page (build-web/, in headless
# Chromium).
#
#   scripts/test.sh [-h|--help]
#
# Every step runs, whatever the steps before it gave. Each says in one line
# what it does; a build's output is shown only when it fails, CTest's as it
# runs. The last line counts the tests of every step together:
#
#   N passed, N failed, N skipped
#
# A step whose build failed counts as one failed test, the web step where
# emscripten cannot be installed as one skipped. Exit status: 0 when nothing
# failed, 1 otherwise, 2 for a bad command line. CMAKE_BUILD_PARALLEL_LEVEL
# sets how many jobs build and test at once (default: one a core, at most 6).
set -uo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

read_only_help "$@"
if [ "${#arguments[@]}" -gt 0 ]; then
  echo "$script_name: unexpected argument '${arguments[0]}' (try '$script_name --help')" >&2
  exit 2
fi

"$root/scripts/install-deps.sh" --for=test || exit 1
# The web page's packages: a machine that cannot have them still tests
# everything else, and the web step is then skipped.
"$root/scripts/install-deps.sh" --for=web --for=web-test ||
  say "the web page's packages could not be installed: its tests will be skipped"
jobs=$(build_jobs)
# The builds are the presets of CMakePresets.json, which CMake reads from the
# source folder.
cd "$root" || exit 1

passed=0
failed=0
skipped=0
steps=()

# The number in the first attribute NAME="N" of a JUnit file, which is the
# test suite's own; 0 where there is none.
junit_count() {
  local n
  n=$(grep -o -m 1 "$2=\"[0-9]*\"" "$1" | head -n 1 | tr -dc 0-9)
  echo "${n:-0}"
}

# counted STEP STATUS JUNIT_FILE: adds the step's tests to the totals, from
# the JUnit file that CTest wrote, and notes the step's line. A run that
# failed without a failing test (CTest could not run at all) counts as one
# failed test.
counted() {
  local step=$1 status=$2 file=$3 tests=0 failures=0 skips=0
  if [ -s "$file" ]; then
    tests=$(junit_count "$file" tests)
    failures=$(junit_count "$file" failures)
    skips=$(( $(junit_count "$file" skipped) + $(junit_count "$file" disabled) ))
  fi
  if [ "$status" -ne 0 ] && [ "$failures" -eq 0 ]; then
    failures=1
    tests=$((tests + 1))
  fi
  note "$step" $((tests - failures - skips)) "$failures" "$skips" "$(failed_names "$file")"
}

# The names of the tests that failed in a JUnit file, for the closing lines,
# so that a log cut to its end still says which ones they were.
failed_names() {
  [ -s "$1" ] || return 0
  local names
  names=$(grep -o '<testcase name="[^"]*"[^>]*status="fail"' "$1" | sed 's/<testcase name="\([^"]*\)".*/\1/' | paste -sd ' ')
  [ -z "$names" ] || echo "failed: $names"
}

# note STEP PASSED FAILED SKIPPED [WHY]: adds to the totals and says so.
note() {
  passed=$((passed + $2))
  failed=$((failed + $3))
  skipped=$((skipped + $4))
  local line="$1: $2 passed, $3 failed, $4 skipped${5:+ ($5)}"
  steps+=("$line")
  say "$line, $(elapsed)"
}

elapsed() {
  local s=$((SECONDS - step_started))
  echo "$((s / 60)) min $((s % 60)) s"
}

# build PRESET...: configures and builds; the output shown only on a failure.
build() {
  local log="$root/build/${script_name%.sh}-$1.log"
  mkdir -p "$root/build"
  if ! { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; } >"$log" 2>&1 </dev/null; then
    cat "$log" >&2
    say "the $1 build failed: its output is above, and kept in ${log#"$root"/}"
    return 1
  fi
}

# The JUnit file of a preset's tests, kept beside the scripts' logs.
results_of() {
  echo "$root/build/test-results-$1.xml"
}

# test_step PRESET WHAT: builds the preset's tree and runs its tests.
test_step() {
  local preset=$1 what=$2 junit status=0
  step_started=$SECONDS
  say "$what: building (the first time takes a few minutes)"
  if ! build "$preset"; then
    note "$what" 0 1 0 "it did not build"
    return
  fi
  say "$what: running the tests"
  junit=$(results_of "$preset")
  rm -f "$junit"
  ctest --preset "$preset" -j "$jobs" --output-junit "$junit" </dev/null || status=$?
  counted "$what" "$status" "$junit"
}

test_step normal "the normal build"
test_step sanitize "the sanitizer build"

# The web page, built by emscripten and tested in headless Chromium against
# the native build above.
step_started=$SECONDS
if command -v emcc >/dev/null 2>&1; then
  say "the web page: building"
  if "$root/scripts/web.sh" --build-only; then
    say "the web page: running the tests"
    rm -f "$(results_of web)"
    status=0
    ctest --preset web --output-junit "$(results_of web)" </dev/null || status=$?
    counted "the web page" "$status" "$(results_of web)"
  else
    note "the web page" 0 1 0 "it did not build"
  fi
else
  note "the web page" 0 0 1 "emscripten (emcc) is not installed and could not be"
fi

for line in "${steps[@]}"; do say "$line"; done
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
