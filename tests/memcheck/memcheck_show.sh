#!/usr/bin/env bash
# The whole headless show under valgrind's memcheck, run from an empty folder
# as a user runs it, with the screenshot files found in the build's data
# folder. Passes when memcheck finds no error and no definite or indirect leak
# and the show runs to its orderly end; exits 77 (skipped) when valgrind is
# not installed.
#
# Usage: memcheck_show.sh TORVELD [record | missing_file]
#   record        also records the show into a fresh directory (--record=DIR)
#                 and checks that the pictures were written
#   missing_file  runs a copy of the program that has no data folder beside
#                 it: the show ends with its failure report ("File not found")
#                 and status 255
set -euo pipefail

torveld=$(realpath "$1")
mode=${2:-plain}

source "$(dirname "$0")/../support/require_tools.sh"
require_tools valgrind

# memcheck's status when it finds an error; the show's own are 0 and 255.
memcheck_status=99

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arguments=(--display=headless)
if [ "$mode" = record ]; then arguments+=("--record=$work/record"); fi

fail() {
    echo "FAIL (memcheck $mode): $*"
    echo "--- memcheck:"
    cat "$work/memcheck.log"
    echo "--- standard output:"
    cat "$work/stdout"
    echo "--- standard error:"
    cat "$work/stderr"
    exit 1
}

expected_status=0
if [ "$mode" = missing_file ]; then
    mkdir "$work/bin"
    cp "$torveld" "$work/bin/torveld"
    torveld=$work/bin/torveld
    expected_status=255
fi
mkdir "$work/empty"
cd "$work/empty"
status=0
valgrind --error-exitcode=$memcheck_status --leak-check=full \
    --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
    --log-file="$work/memcheck.log" \
    "$torveld" "${arguments[@]}" </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?

[ "$status" != "$memcheck_status" ] || fail "memcheck found errors or leaks"
grep -q "ERROR SUMMARY: 0 errors from 0 contexts" "$work/memcheck.log" || fail "memcheck's summary is not clean"
[ "$status" = "$expected_status" ] || fail "the show ended with status $status, not $expected_status"
if [ "$mode" = missing_file ]; then
    grep -qF "File not found in module TORVELD  at address " "$work/stdout" || fail "no failure report"
fi

if [ "$mode" = record ]; then
    # One picture per pause: fourteen.
    for n in 01 14; do [ -s "$work/record/pause-$n.png" ] || fail "no picture of pause $n"; done
    [ -s "$work/record/final.png" ] || fail "no picture of the last screen"
    [ -s "$work/record/frames.txt" ] || fail "no timeline"
fi
echo "PASS (memcheck $mode): no error, no leak; the show ended with status $status"
grep -E "total heap usage|ERROR SUMMARY" "$work/memcheck.log" | sed 's/^==[0-9]*== */  /'
