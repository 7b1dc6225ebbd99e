#!/usr/bin/env bash
# The licence is told the same way everywhere: the LICENSE file at the top of
# the tree, the copyright file the package ships (Debian's machine-readable
# format) and the AppStream metadata all say MIT, with the same holder and the
# same words.
#
# Usage: licence.sh LICENSE COPYRIGHT METAINFO
set -euo pipefail

licence=$1
copyright=$2
metainfo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL (licence): $*"
    exit 1
}

head -n 1 "$licence" | grep -qx "MIT License" || fail "LICENSE is not the MIT licence"
holder=$(sed -n 's/^Copyright (c) //p' "$licence")
[ -n "$holder" ] || fail "LICENSE names no copyright holder"

# The copyright file: every file under MIT, by the same holder.
awk '/^Files: \*$/,/^$/' "$copyright" >"$work/files"
grep -qx "License: MIT" "$work/files" || fail "the copyright file does not put every file under MIT"
grep -qxF "Copyright: $holder" "$work/files" || fail "the copyright file does not name '$holder'"

# Its stand-alone MIT paragraph, unindented, " ." an empty line, is the text
# of LICENSE from its first paragraph of terms on.
awk '/^License: MIT$/ && !files { text = 1; next } /^Files:/ { files = 1 } /^$/ { files = 0; if (text) exit }
     text' "$copyright" | sed -e 's/^ \.$//' -e 's/^ //' >"$work/copyright.text"
sed -n '/^Permission is hereby granted/,$p' "$licence" >"$work/licence.text"
[ -s "$work/copyright.text" ] || fail "the copyright file has no MIT paragraph"
diff -u "$work/licence.text" "$work/copyright.text" >"$work/diff" ||
    { cat "$work/diff"; fail "the copyright file's MIT text differs from LICENSE"; }

grep -qx "  <project_license>MIT</project_license>" "$metainfo" || fail "the metadata does not say MIT"
echo "PASS (licence): LICENSE, the copyright file and the metadata say MIT, by $holder, in the same words"
