#!/usr/bin/env bash
# The whole headless show under valgrind's memcheck, run from the folder of
# the program as a user runs it. Passes when memcheck finds no error and no
# definite or indirect leak and the show ends with its own status; exits 77
# (skipped) when valgrind is not installed.
#
# Usage: memcheck_show.sh TORVELD [record]
#   record  also records the show into a fresh directory (--record=DIR) and
#           checks that the pictures were written
set -euo pipefail

torveld=$(realpath "$1")
mode=${2:-plain}

if ! command -v valgrind >/dev/null 2>&1; then
    echo "SKIP: valgrind is not installed (scripts/install-deps.sh installs it)"
    exit 77
fi

# The show's own statuses: 0 after the whole show, 255 after a failure report
# (such as "File not found" when the screenshot files are not beside the
# program). memcheck's own is 99.
accepted_statuses=(0 255)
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

cd "$(dirname "$torveld")"
status=0
valgrind --error-exitcode=$memcheck_status --leak-check=full \
    --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
    --log-file="$work/memcheck.log" \
    "$torveld" "${arguments[@]}" </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?

[ "$status" != "$memcheck_status" ] || fail "memcheck found errors or leaks"
grep -q "ERROR SUMMARY: 0 errors from 0 contexts" "$work/memcheck.log" || fail "memcheck's summary is not clean"
accepted=no
for s in "${accepted_statuses[@]}"; do [ "$status" = "$s" ] && accepted=yes; done
[ "$accepted" = yes ] || fail "the show ended with status $status"

if [ "$mode" = record ]; then
    [ -s "$work/record/pause-01.png" ] || fail "no picture of the first pause"
    [ -s "$work/record/final.png" ] || fail "no picture of the last screen"
    [ -s "$work/record/frames.txt" ] || fail "no timeline"
fi
echo "PASS (memcheck $mode): no error, no leak; the show ended with status $status"
grep -E "total heap usage|ERROR SUMMARY" "$work/memcheck.log" | sed 's/^==[0-9]*== */  /'
