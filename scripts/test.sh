#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test in three
# steps: the normal build (build/), the sanitizer build (build-sanitize/,
# address and undefined behaviour) and the web page (build-web/, in headless
# Chromium).
#
#   scripts/test.sh [-h|--help]
#
# Every step runs, whatever the steps before it gave; the builds after the
# first run beside the normal build's tests, at a lower priority, since those
# tests mostly wait for what they run. Each says in one line
# what it does and, when it ends, what its tests gave; the output of a build
# and of each test is kept in the build's logs and shown only for what failed
# or skipped: a failed build's whole output, and each such test's name and
# whole output. The last line counts the tests of every step together:
#
#   N passed, N failed, N skipped
#
# A step whose build failed counts as one failed test, the web step where
# emscripten cannot be installed as one skipped. This script installs every
# tool its tests need, so a test that skips means a machine unlike the one the
# tests are made for: the skipped tests are named, and count against the
# run. Exit status: 0 when every test passed, 1 when any failed or skipped,
# 2 for a bad command line. CMAKE_BUILD_PARALLEL_LEVEL sets how many jobs
# build at once (default: one a core, at most 6); twice as many tests run at
# once.
set -uo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

read_only_help "$@"
if [ "${#arguments[@]}" -gt 0 ]; then
  echo "$script_name: unexpected argument '$(visible "${arguments[0]}")' (try '$script_name --help')" >&2
  exit 2
fi

"$root/scripts/install-deps.sh" --for=test || exit 1
# The web page's packages: a machine that cannot have them still tests
# everything else, and the web step is then skipped.
"$root/scripts/install-deps.sh" --for=web --for=web-test ||
  say "the web page's packages could not be installed: its tests will be skipped"
jobs=$(build_jobs)
# Tests at once: two a build job, since most of them spend their time waiting
# for the show they run (its pauses, a window, a terminal), not computing.
test_jobs=$((jobs * 2))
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

configure_and_build() {
  cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"
}

# The JUnit file of a preset's tests, kept beside the scripts' logs.
results_of() {
  echo "$root/build/test-results-$1.xml"
}

# The folder of a preset's build, where CTest keeps the whole output of every
# test (Testing/Temporary/LastTest.log).
binary_dir_of() {
  case $1 in
    normal) echo "$root/build" ;;
    *) echo "$root/build-$1" ;;
  esac
}

# run_tests PRESET WHAT CTEST_ARGUMENT...: runs the preset's tests, CTest's
# own lines kept in build/test-PRESET-tests.log, and counts them. Each test
# that failed or skipped is shown whole, from CTest's record of the run.
run_tests() {
  local preset=$1 what=$2 junit ctest_log status=0
  shift 2
  junit=$(results_of "$preset")
  ctest_log="$root/build/${script_name%.sh}-$preset-tests.log"
  rm -f "$junit"
  if ! : 2>/dev/null >"$ctest_log"; then
    say "$what: the log ${ctest_log#"$root"/} cannot be written"
    note "$what" 0 1 0 "its tests could not run"
    return
  fi
  ctest --preset "$preset" "$@" --output-junit "$junit" >"$ctest_log" 2>&1 </dev/null || status=$?
  show_tests "$junit" "$(binary_dir_of "$preset")/Testing/Temporary/LastTest.log"
  if [ "$status" -ne 0 ] && [ -z "$(names_with "$junit" fail)" ]; then
    # CTest failed with no test that failed: what it said is the cause.
    cat "$ctest_log" >&2
    say "$what: CTest ended with status $status; its output is above, and kept in ${ctest_log#"$root"/}"
  fi
  counted "$what" "$status" "$junit" "$(failed_cases "$(binary_dir_of "$preset")/Testing/Temporary/LastTest.log")"
}

# The GoogleTest cases that failed, named in CTest's log of the run ("[
# FAILED  ] Suite.Case (12 ms)"), one a line: a suite is one test, and its
# line in the closing lines names its cases too.
failed_cases() {
  grep -o '^\[  FAILED  \] [^ ]* (' "$1" 2>/dev/null | sed 's/^\[  FAILED  \] //; s/ ($//' | sort -u || true
}

# names_with JUNIT_FILE STATUS: the names of the tests of that status (fail,
# notrun, disabled) in a JUnit file that CTest wrote, one a line.
names_with() {
  [ -s "$1" ] || return 0
  grep -o "<testcase name=\"[^\"]*\"[^>]*status=\"$2\"" "$1" | sed 's/<testcase name="\([^"]*\)".*/\1/' |
    sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g' || true
}

# show_tests JUNIT_FILE LAST_TEST_LOG: for each test that failed or skipped,
# its whole record from CTest's log (the command, the output, how it ended),
# on standard error.
show_tests() {
  local name
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    say "--- $name: the whole output ---"
    awk -v name="$name" '
      /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); showing = ($0 == name); next }
      /^End testing: / { showing = 0 }
      showing { print }' "$2" 2>/dev/null | safe_text >&2
  done < <(names_with "$1" fail; names_with "$1" notrun)
}

# Control bytes of a test's output made visible (^[ for ESC), so that a
# failed test cannot set the terminal the log is read on; tabs and newlines
# stay as they are.
safe_text() {
  LC_ALL=C sed 's/\x1b/^[/g' | LC_ALL=C tr '\000-\010\013-\037\177' '?'
}

# counted STEP STATUS JUNIT_FILE [FAILED_CASES]: adds the step's tests to the
# totals, from the JUnit file that CTest wrote, and notes the step's line,
# which names the tests and cases that failed and the tests that skipped. A
# run that failed without a failing test (CTest could not run at all) counts
# as one failed test.
counted() {
  local step=$1 status=$2 file=$3 cases=${4:-} tests=0 failures=0 skips=0 why=
  if [ -s "$file" ]; then
    tests=$(junit_count "$file" tests)
    failures=$(junit_count "$file" failures)
    skips=$(( $(junit_count "$file" skipped) + $(junit_count "$file" disabled) ))
  fi
  if [ "$status" -ne 0 ] && [ "$failures" -eq 0 ]; then
    failures=1
    tests=$((tests + 1))
  fi
  why=$(listed "failed" "$(names_with "$file" fail)")
  why+=$(listed "failed cases" "$cases")
  why+=$(listed "skipped" "$( (names_with "$file" notrun; names_with "$file" disabled) | sort -u)")
  note "$step" $((tests - failures - skips)) "$failures" "$skips" "${why#; }"
}

# listed WHAT NAMES: "; WHAT: NAME NAME..." for the names given one a line,
# nothing when there is none.
listed() {
  [ -n "$2" ] || return 0
  printf '; %s: %s' "$1" "$(printf '%s\n' "$2" | safe_text | paste -sd ' ')"
}

# start_build PRESET COMMAND...: starts a build in the background, its output
# in build/test-PRESET.log, at a lower priority (renice), while the step
# before it runs its tests: those mostly wait for what they run, and the build
# takes the processor time they leave. The build folder is locked meanwhile.
# finish_build PRESET waits for it and shows its output when it failed (once:
# it gives the same status when asked again). A log
# that cannot be written (a read-only checkout) is a failed build, never taken
# for a good one.
declare -A build_pid=()
start_build() {
  local preset=$1 log
  shift
  log=$(build_log_of "$preset")
  if ! mkdir -p "$(dirname "$log")" 2>/dev/null || ! : 2>/dev/null >"$log"; then
    build_pid[$preset]=unwritable
    return
  fi
  (
    renice -n 10 -p "$BASHPID" >/dev/null 2>&1 || true
    lock_build_folder "$(basename "$(binary_dir_of "$preset")")"
    "$@"
  ) >"$log" 2>&1 </dev/null &
  build_pid[$preset]=$!
}

declare -A build_status=()
finish_build() {
  local preset=$1 log status=0
  [ -z "${build_status[$preset]:-}" ] || return "${build_status[$preset]}"
  build_status[$preset]=1
  log=$(build_log_of "$preset")
  if [ "${build_pid[$preset]}" = unwritable ]; then
    say "the $preset build cannot start: its log ${log#"$root"/} cannot be written (is the checkout writable?)"
    return 1
  fi
  wait "${build_pid[$preset]}" || status=$?
  if [ "$status" -ne 0 ]; then
    safe_text <"$log" >&2
    say "the $preset build failed (status $status): its output is above, and kept in ${log#"$root"/}"
    return 1
  fi
  build_status[$preset]=0
}

build_log_of() {
  echo "$root/build/${script_name%.sh}-$1.log"
}

# tests_of PRESET WHAT: once the preset's build has ended, runs its tests, or
# counts one failed test when it did not build.
tests_of() {
  local preset=$1 what=$2
  shift 2
  step_started=$SECONDS
  if ! finish_build "$preset"; then
    note "$what" 0 1 0 "it did not build"
    return
  fi
  say "$what: running the tests"
  run_tests "$preset" "$what" "$@"
}

# The normal build first, on its own; then the sanitizer build and the web
# page's side by side, beside the normal build's tests: those leave the
# processor idle while they wait, and the sanitizer build's tests, which
# compute more than they wait, then run with no build beside them. The web
# page is built by emscripten from the normal build's files and tested in
# headless Chromium against the native build.
step_started=$SECONDS
say "the normal build: building (the first time takes a few minutes)"
start_build normal configure_and_build normal
normal_built=yes
finish_build normal || normal_built=no
say "the sanitizer build: building, beside the normal build's tests"
start_build sanitize configure_and_build sanitize
web=no
if command -v emcc >/dev/null 2>&1; then
  web=yes
  say "the web page: building, beside the normal build's tests"
  start_build web "$root/scripts/web.sh" --build-only
fi
if [ "$normal_built" = yes ]; then
  say "the normal build: running the tests"
  run_tests normal "the normal build" -j "$test_jobs"
else
  note "the normal build" 0 1 0 "it did not build"
fi

tests_of sanitize "the sanitizer build" -j "$test_jobs"

if [ "$web" = yes ]; then
  tests_of web "the web page" -j "$test_jobs"
else
  step_started=$SECONDS
  note "the web page" 0 0 1 "emscripten (emcc) is not installed and could not be"
fi

for line in "${steps[@]}"; do say "$line"; done
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$skipped" -eq 0 ]
