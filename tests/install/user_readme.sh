#!/usr/bin/env bash
# The users' README as users meet it: every option it names is an option of
# torveld's or torveld-image's --help, and it, the front README, torveld's
# --help and its manual page all say how to leave the show early: a key
# skips a step, closing the window ends it, and kill ends it from outside.
#
# Usage: user_readme.sh USERS_README FRONT_README TORVELD TORVELD_IMAGE MAN_PAGE
set -euo pipefail

users=$1
front=$2
torveld=$3
torveld_image=$4
page=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL (users' README): $*"
    exit 1
}

# The options a text names, as tests/install/man_pages.sh reads them.
options_in() {
    grep -oE -- '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' "$1" | sed -E 's/^[^-]*//' | sort -u
}

"$torveld" --help >"$work/help.txt"
"$torveld_image" --help >"$work/image-help.txt"
cat "$work/help.txt" "$work/image-help.txt" >"$work/both.txt"
options_in "$work/both.txt" >"$work/known"
# An ffmpeg command line names ffmpeg's options, not the programs'.
grep -v '^ffmpeg ' "$users" >"$work/users-without-ffmpeg.md"
options_in "$work/users-without-ffmpeg.md" >"$work/named"
unknown=$(comm -23 "$work/named" "$work/known" | tr '\n' ' ')
[ -z "$unknown" ] || fail "it names options the programs do not have: $unknown"

LC_ALL=C.UTF-8 MANWIDTH=2000 man -E UTF-8 -l "$page" 2>/dev/null | col -bx >"$work/page.txt"
# Each text, joined into one line so that a phrase may break anywhere.
for text in "$users" "$front" "$work/help.txt" "$work/page.txt"; do
    name=$(basename "$text")
    tr -s '\n ' '  ' <"$text" >"$work/line"
    grep -qiE "each key .{0,40}(skips|ends the current pause)" "$work/line" || fail "$name does not say that a key skips a step"
    grep -qiE "closing the window ends the show|close it: the show ends" "$work/line" ||
        fail "$name does not say that closing the window ends the show"
    grep -qE "\bkill\b" "$work/line" || fail "$name does not say how to end the show from outside"
done
echo "PASS (users' README): names only the programs' options ($(tr '\n' ' ' <"$work/named")); it, README.md, --help and torveld(6) say how to leave early"
