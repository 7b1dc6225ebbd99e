#!/usr/bin/env bash
# End-to-end test of the notice page's colours and blink in a real terminal,
# on a private Xvfb server: xterm with TERM=xterm, kitty with TERM=xterm-kitty,
# COLORTERM unset in both, so that the show learns the terminal's colours by
# asking it. The page's blue must be the PC's #0000AA (not the terminal's own
# palette blue, #0000EE in xterm), and its blinking words must be seen in both
# phases: screenshots that differ only in a small box (the blinking words), in
# turn shown and hidden, twice.
#
# The test follows the show by what it has drawn: it waits for the notice
# page's blue, then for each blink phase, each wait bounded, and fails at once
# when the terminal has ended, with what it saw.
#
# Usage: terminal_cells_e2e.sh TORVELD xterm|kitty
# Exits 0 when it passes, 1 when it fails, 77 (skipped) when Xvfb, xdotool,
# xdpyinfo, ImageMagick or the terminal is not installed.
set -euo pipefail

torveld=$(realpath "$1")
terminal=$2
bin=$(dirname "$torveld")
notice_blue="#0000AA"

source "$(dirname "$0")/../support/require_tools.sh"
require_tools Xvfb xdotool xdpyinfo import convert compare timeout "$terminal"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL ($terminal): $*"
    echo "--- colours of the last screenshot (count, colour):"
    head -5 "$work/colours" 2>/dev/null || true
    echo "--- torveld's standard error:"; cat "$work/stderr" 2>/dev/null || true
    echo "--- terminal:"; tail -5 "$work/terminal.log" 2>/dev/null || true
    exit 1
}

source "$(dirname "$0")/../support/private_xvfb.sh"
start_private_xvfb 1280x1024x24 "$work/xvfb.log" >"$work/xvfb.why" || { pids+=("$private_xvfb_pid"); fail "$(cat "$work/xvfb.why")"; }
pids+=("$private_xvfb_pid")

show="cd '$bin' && exec env -u COLORTERM '$torveld' --display=terminal 2>'$work/stderr'"
case "$terminal" in
    xterm)
        TERM=xterm xterm -b 0 -bw 0 -geometry 100x37+0+0 -title torveld-cells -e sh -c "TERM=xterm; export TERM; $show" \
            >"$work/terminal.log" 2>&1 &
        ;;
    kitty)
        LIBGL_ALWAYS_SOFTWARE=1 kitty --config=NONE -o window_padding_width=0 -o remember_window_size=no \
            -o initial_window_width=100c -o initial_window_height=37c --title torveld-cells sh -c "$show" \
            >"$work/terminal.log" 2>&1 &
        ;;
    *) echo "unknown terminal $terminal"; exit 2 ;;
esac
term=$!
pids+=("$term")
running() { kill -0 "$term" 2>/dev/null; }

window=""
for _ in $(seq 200); do
    running || fail "the terminal ended before its window appeared"
    window=$(timeout 5 xdotool search --name '^torveld-cells$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the terminal's window did not appear within 20 s"

# One screenshot of the window into $1, given up after 5 s, and its colours
# by count.
shot() {
    timeout 5 import -window "$window" "$1" 2>/dev/null || return 1
    convert "$1" -format %c histogram:info:- | sort -rn >"$work/colours"
}
# How many pixels of a colour the last screenshot has.
pixels_of() { awk -v c="$1" 'index($0, c) { gsub(":", "", $1); print $1; found = 1 } END { if (!found) print 0 }' "$work/colours" | head -1; }

# The notice page, known by its blue covering a tenth of the window at least.
seen_page=false
for _ in $(seq 200); do
    running || fail "the terminal ended before the notice page appeared"
    if shot "$work/first.png"; then
        total=$(awk '{ gsub(":", "", $1); n += $1 } END { print n }' "$work/colours")
        blue=$(pixels_of "$notice_blue")
        if ((blue * 10 >= total)); then seen_page=true; break; fi
    fi
    sleep 0.1
done
$seen_page || fail "no screenshot in 20 s was a tenth or more $notice_blue: the page's blue is the terminal's own"
echo "notice page: $blue of $total pixels $notice_blue"

# The blink: screenshots until one differs from the first, then until one
# differs from that and is the first again (each wait at most 3 s: a phase
# lasts 229 ms). The difference must be a small box: only the blinking words.
phases=("$work/first.png")
for turn in 1 2; do
    changed=false
    for _ in $(seq 30); do
        running || fail "the terminal ended during the blink"
        if shot "$work/next.png"; then
            difference=$(compare -metric AE "${phases[-1]}" "$work/next.png" null: 2>&1 || true)
            if [ "${difference%% *}" != 0 ]; then changed=true; break; fi
        fi
        sleep 0.1
    done
    $changed || fail "turn $turn: the window stayed the same for 3 s: the words do not blink"
    box=$(convert "${phases[-1]}" "$work/next.png" -compose difference -composite -trim -format '%w %h' info:)
    read -r box_width box_height <<<"$box"
    width=$(identify -format '%w' "$work/next.png")
    height=$(identify -format '%h' "$work/next.png")
    ((box_width * box_height * 8 <= width * height)) ||
        fail "turn $turn: the change covers ${box_width}x${box_height} of ${width}x${height}: more than the blinking words"
    cp "$work/next.png" "$work/phase-$turn.png"
    phases+=("$work/phase-$turn.png")
    echo "blink turn $turn: ${difference%% *} pixels changed in a ${box_width}x${box_height} box"
done
same=$(compare -metric AE "${phases[0]}" "${phases[2]}" null: 2>&1 || true)
[ "${same%% *}" = 0 ] || fail "after two turns the page is not as it was: ${same%% *} pixels differ"
echo "PASS: $terminal shows the notice page in $notice_blue, its words blinking"
