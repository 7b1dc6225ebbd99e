#!/usr/bin/env bash
# A build that fails is shown: each script that builds, run on a copy of the
# source tree with a header that every part includes broken, ends with
# status 1 after the compiler's message and a line naming the failed step,
# having said first that it builds, and starts nothing after it.
#
# Usage: build_failure_test.sh SOURCE_DIR [web]
#
# With "web", only web.sh, which needs emscripten: exits 77 (skipped) without
# it. Without, every other script.
# shellcheck source=script_fixture.sh
source "$(dirname "$0")/script_fixture.sh"
source "$source_dir/tests/support/require_tools.sh"
part=${2:-native}
[ "$part" != web ] || require_tools emcc
# Real CMake here, and as few jobs as will do: the machine may be busy.
rm "$stubs/cmake" "$stubs/ctest" "$stubs/cpack"
export CMAKE_BUILD_PARALLEL_LEVEL=2

rm -rf "$tree"
mkdir "$tree"
tar -C "$source_dir" --exclude=./.git --exclude='./build' --exclude='./build-*' -cf - . | tar -C "$tree" -xf -
echo '#error broken on purpose by the test of the scripts' >>"$tree/src/platform/frame.h"
program_stub build/bin/torveld_never_started

# script and arguments | what it says before it builds
if [ "$part" = web ]; then
  rows=("web.sh --build-only|web.sh: building the native pieces in build/")
else
  rows=(
    "run.sh --display=headless|run.sh: building the show in build/"
    "package.sh|package.sh: building build/"
    "make-pictures.sh $work/pictures|make-pictures.sh: building the show in build/"
    "bench-latency.sh --quick|bench-latency.sh: building the harness"
  )
fi

checked=()
for row in "${rows[@]}"; do
  read -r -a words <<<"${row%%|*}"
  building=${row#*|}
  script=${words[0]}
  run_script out err "${words[@]}"
  [ "$status" = 1 ] || fail "$script: status $status after a failed build, not 1"
  grep -qF "broken on purpose by the test of the scripts" "$work/err" ||
    fail "$script does not show the compiler's message: $(tail -n 5 "$work/err")"
  grep -qE "^$script: failed \(status [0-9]+\): cmake --build" "$work/err" ||
    fail "$script has no line naming the failed build: $(tail -n 3 "$work/err")"
  [ "$(grep -n -m 1 -F "$building" "$work/err" | cut -d: -f1)" = 1 ] ||
    fail "$script did not first say '$building': $(head -n 2 "$work/err")"
  ! grep -qE "starting|measuring|packaging|make-pictures.sh: notice-page" "$work/err" ||
    fail "$script went on after the failed build"
  [ ! -s "$work/out" ] || fail "$script wrote the build's output on standard output"
  checked+=("$script")
done
finish "a failed build is shown, then one line, status 1: ${checked[*]}"
