#!/usr/bin/env bash
# Every parameterised case of a GoogleTest program is named, and its
# parameter printed, in words: none by its index alone ("Suite.Case/3"), none
# by gtest's dump of its bytes ("GetParam() = 64-byte object <2A-2E ...>"),
# which differs between two builds of the same code, so that a name can be
# searched for and compared across runs. A case struct gets a name generator
# in its INSTANTIATE_TEST_SUITE_P and a PrintTo beside it.
#
# Usage: readable_case_names.sh TEST_PROGRAM
set -uo pipefail
program=$1
listing=$("$program" --gtest_list_tests) || { echo "FAIL: $program --gtest_list_tests failed"; exit 1; }
bad=$(printf '%s\n' "$listing" | awk '
  /^[^ ]/ { suite = $1 }
  /^[^ ]+\/[0-9]+\./ { print "a typed suite named by its index: " $0; next }
  /^  / && $1 ~ /\/[0-9]+$/ { print "a case named by its index: " suite $1; next }
  /[0-9]+-byte object </ { sub(/^ +/, ""); print "a parameter shown as its bytes: " suite $1 }')
if [ -n "$bad" ]; then
  printf 'FAIL: %s\n' "$bad" | head -n 50
  echo "$(printf '%s\n' "$bad" | wc -l) case(s) of $(basename "$program") without a readable name"
  exit 1
fi
echo "every case of $(basename "$program") is named, and its parameter printed, in words"
