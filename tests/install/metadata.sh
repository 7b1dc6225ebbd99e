#!/usr/bin/env bash
# The menu entry and the AppStream metadata as the desktop's tools read them:
# desktop-file-validate finds nothing to say about the entry, and appstreamcli
# finds no error or warning in the metadata (without asking the network).
#
# Usage: metadata.sh DESKTOP_ENTRY METAINFO
set -euo pipefail

desktop=$1
metainfo=$2

fail() {
    echo "FAIL (metadata): $*"
    exit 1
}

report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Terminal=false' "$desktop" || fail "the entry does not start the window"
grep -qE '^Categories=(.*;)?Game;' "$desktop" || fail "the entry is not in the games"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli: $report"
echo "PASS (metadata): $(basename "$desktop") and $(basename "$metainfo") are valid"
