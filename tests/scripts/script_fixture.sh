# shellcheck shell=bash
# What the tests of the scripts share (sourced, with the source tree as $1):
# a tree that holds a copy of the scripts, and stand-ins for the commands the
# scripts run, each of which writes one line to $calls: its name and its
# arguments.
#
#   tree     the copy; its scripts find their root there, so every build
#            folder they make lies in it
#   stubs    the stand-ins' folder, first on the PATH
#   calls    the stand-ins' log
#
# The stand-ins: cmake, ctest and cpack succeed (STUB_STATUS sets another
# status); apt-get succeeds, or fails with a message when STUB_APT_STATUS is
# set; sudo runs its command; id -u says 1000, so that sudo is used;
# dpkg-query says every package is installed, or only those named in
# STUB_INSTALLED when that is set.
set -euo pipefail

source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
stubs=$work/stubs
calls=$work/calls
mkdir -p "$tree/scripts" "$stubs"
cp "$source_dir"/scripts/*.sh "$tree/scripts/"
: >"$calls"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Ends the test: PASS with the text, or FAIL when a check failed.
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "FAIL: $failures check(s) failed"
    exit 1
  fi
  echo "PASS: $*"
}

# stub NAME BODY: a stand-in that logs its call, then runs BODY.
stub() {
  printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\n%s\n' "$1" "$calls" "$2" >"$stubs/$1"
  chmod +x "$stubs/$1"
}
for tool in cmake ctest cpack; do stub "$tool" 'exit "${STUB_STATUS:-0}"'; done
stub apt-get 'if [ -n "${STUB_APT_STATUS:-}" ]; then echo "E: Unable to locate package (stand-in)"; exit "$STUB_APT_STATUS"; fi'
stub sudo 'exec "$@"'
stub id 'echo 1000'
stub dpkg-query 'package=${*: -1}
if [ -z "${STUB_INSTALLED+set}" ] || [[ " $STUB_INSTALLED " == *" $package "* ]]; then
  printf "install ok installed"
  exit 0
fi
echo "dpkg-query: no packages found matching $package" >&2
exit 1'
export PATH="$stubs:$PATH"

# A stand-in program at a path below the tree, which logs its arguments one
# per line after its name and the folder it was started in.
program_stub() {
  mkdir -p "$(dirname "$tree/$1")"
  printf '#!/usr/bin/env bash\n{ echo "%s in $(pwd)"; printf "%%s\\n" "$@"; } >>"%s"\n' "$1" "$calls" >"$tree/$1"
  chmod +x "$tree/$1"
}

# run_script OUT ERR SCRIPT ARGUMENT...: runs a script of the tree from
# $work, its output in $work/OUT and $work/ERR; sets status.
run_script() {
  local out=$1 err=$2 script=$3
  shift 3
  status=0
  (cd "$work" && exec "$tree/scripts/$script" "$@" </dev/null >"$work/$out" 2>"$work/$err") || status=$?
}
