#!/usr/bin/env bash
# The terminal show when iconv cannot open the code page's conversion: for
# want of memory it is the start-up report of memory running out (status
# 255, "Out of memory" on standard output), never a missing conversion; a
# conversion that is missing is told as such (status 2).
#
# Usage: iconv_open_failure.sh TORVELD ICONV_OPEN_FAILS_LIBRARY
set -uo pipefail
torveld=$(realpath "$1")
shim=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# errno, expected status, expected standard output, what standard error
# holds (empty: nothing at all)
check() {
  local errno=$1 want_status=$2 want_out=$3 want_err=$4 status=0
  TORVELD_ICONV_OPEN_ERRNO=$errno LD_PRELOAD=$shim timeout -s KILL 20 "$torveld" --display=terminal \
    </dev/null >"$work/out" 2>"$work/err" || status=$?
  local out
  out=$(cat "$work/out")
  local err_ok=true
  if [ -z "$want_err" ]; then
    [ ! -s "$work/err" ] || err_ok=false
  else
    grep -qF -- "$want_err" "$work/err" || err_ok=false
  fi
  if [ "$status" != "$want_status" ] || [ "$out" != "$want_out" ] || [ "$err_ok" != true ]; then
    echo "FAIL: iconv_open failing with errno $errno: status $status (expected $want_status)," \
         "standard output $(printf %q "$out"), standard error: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  fi
}
check 12 255 "Out of memory" ""
check 22 2 "" "iconv has no CP437 to UTF-8 conversion"
[ "$failures" = 0 ] && echo "iconv_open out of memory: the start-up report; a missing conversion: its message"
[ "$failures" = 0 ]
