#!/usr/bin/env bash
# Checks one manual page as users meet it: it renders with man and groff
# without a warning, and the options it names are the options its program's
# --help names, both ways.
#
# Usage: man_pages.sh PAGE PROGRAM
#   PAGE     the rendered page (roff), for example build/share/man/man6/torveld.6
#   PROGRAM  the program it documents, run with --help
set -euo pipefail

page=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL ($(basename "$page")): $*"
    exit 1
}

# The options a text names: long ones (--name) and short ones (-x) standing
# alone, one a line, sorted.
options_in() {
    grep -oE -- '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' "$1" | sed -E 's/^[^-]*//' | sort -u
}

# man as lintian runs it: any warning of groff's is written to standard error.
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$work/man.err" ||
    fail "man could not render it: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "man warns: $(cat "$work/man.err")"
groff -man -z -ww -t "$page" 2>"$work/groff.err" || fail "groff could not render it: $(cat "$work/groff.err")"
[ ! -s "$work/groff.err" ] || fail "groff warns: $(cat "$work/groff.err")"

# The page as text, without the overstrikes of bold and underline.
LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | col -bx >"$work/page.txt"
grep -q "OPTIONS" "$work/page.txt" || fail "no OPTIONS section"
"$program" --help >"$work/help.txt"
options_in "$work/page.txt" >"$work/page.options"
options_in "$work/help.txt" >"$work/help.options"
[ -s "$work/help.options" ] || fail "--help names no option"
if ! diff -u "$work/help.options" "$work/page.options" >"$work/diff"; then
    echo "options named by --help (-) and by the page (+):"
    cat "$work/diff"
    fail "the page and --help name different options"
fi
echo "PASS ($(basename "$page")): renders without warnings; names the options of --help: $(tr '\n' ' ' <"$work/page.options")"
