#!/usr/bin/env bash
# End-to-end test of real pixels in real terminals, on a private Xvfb server:
# xterm as a VT340 (sixels) or kitty (the kitty graphics protocol, on Mesa's
# CPU OpenGL). The show runs in the terminal with --display=terminal and its
# window is captured with screenshots, each compared with the pictures the
# headless show records (sixel colours are whole percentages: a few units per
# channel are allowed). In xterm the notice page must show its texts as
# characters: 80 x 25 cells of xterm's own font, not a picture. Then, after
# one key, a later picture of the map page and one of the screenshot page
# must appear exactly as recorded: those are drawn as the first picture of
# their page with only the changed parts sent over it.
#
# The test follows the show by what it has drawn, not by the clock: it fails
# at once when the show has moved past a page whose picture it never saw, or
# when the terminal has ended, with what it saw; every screenshot and every
# wait is bounded.
#
# Every page's picture has the one size, the largest 4:3 the terminal holds:
# the map's and the screenshot page's boxes on the screen must be equal.
#
# mlterm paints the rest of a cell row that a sixel band reaches with its
# background: at 128 x 52 cells of 10 x 19 pixels the map is shown at twice
# its size, exact, and every later picture of it, drawn as bands over the
# first, must equal the recording.
#
# foot, a Wayland terminal, runs in weston's kiosk shell, weston itself a
# window on the Xvfb server: the screenshot is of weston's window, which
# foot fills.
#
# Usage: real_terminal_e2e.sh TORVELD PICTURE_ON_SCREEN xterm|kitty|mlterm|foot [COLUMNSxROWS]
# The terminal's size in cells: by default 110 x 40 for xterm, 90 x 32 for
# kitty, 128 x 52 for mlterm; kitty at 80 x 25 shows them smaller, averaged.
# foot: whatever fills weston's 800 x 600.
# Exits 0 when it passes, 1 when it fails, 77 (skipped) when Xvfb, xdotool,
# xdpyinfo, ImageMagick or the terminal is not installed.
set -euo pipefail

torveld=$(realpath "$1")
compare=$(realpath "$2")
terminal=$3
case "$terminal" in
    xterm) cells=${4:-110x40} ;;
    mlterm) cells=${4:-128x52} ;;
    *) cells=${4:-90x32} ;;
esac
bin=$(dirname "$torveld")
background=123456
# Sixel colours are whole percentages: a few units per channel. Where the
# picture is not at a whole scale its blended pixels are more colours than a
# sixel picture has registers, shown as the nearest: only the others are
# compared there (kitty takes every colour, and is compared whole).
tolerance=3
[ "$terminal" = kitty ] || tolerance=3,any
# The most seconds the whole test may take once the terminal runs: a bound
# for a show that stops drawing, far above the show's 17 seconds.
deadline_s=150

source "$(dirname "$0")/../support/require_tools.sh"
require_tools Xvfb xdotool xdpyinfo import timeout "$terminal"
[ "$terminal" = foot ] && require_tools weston xwininfo

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
seen=()
fail() {
    echo "FAIL: $*"
    echo "--- pictures seen, in order: ${seen[*]:-none}"
    echo "--- last comparison:"; cat "$work/compared" 2>/dev/null || true
    echo "--- the terminal's size when the show started (rows columns): $(cat "$work/started-size" 2>/dev/null)"
    echo "--- torveld's standard error:"; cat "$work/stderr" 2>/dev/null || true
    echo "--- terminal:"; tail -5 "$work/terminal.log" 2>/dev/null || true
    echo "--- X server:"; tail -5 "$work/xvfb.log" 2>/dev/null || true
    exit 1
}

# The pictures to expect.
(cd "$bin" && "$torveld" --display=headless --record="$work/recorded") || fail "the headless show failed"
notice_page="$work/recorded/pause-01.png"
map_first="$work/recorded/pause-02.png"
map_later=("$work"/recorded/pause-0[3-7].png)
screenshots_first="$work/recorded/pause-08.png"
screenshots_later=("$work"/recorded/pause-09.png "$work"/recorded/pause-1[0-4].png)

# A display of our own, answering before anything is started on it.
source "$(dirname "$0")/../support/private_xvfb.sh"
start_private_xvfb 1280x1024x24 "$work/xvfb.log" >"$work/xvfb.why" || { pids+=("$private_xvfb_pid"); fail "$(cat "$work/xvfb.why")"; }
pids+=("$private_xvfb_pid")

# The show starts once the terminal has the size asked for (a terminal may
# come up at another size and be resized as its font loads, more slowly on a
# loaded machine), for at most 10 s; the size it started at is kept for the
# report.
wanted_size="${cells#*x} ${cells%x*}"
[ "$terminal" = foot ] && wanted_size=any
# The picture kind is named, so that the show waits for all the terminal's
# answers before its first picture: on a loaded machine they may come after
# the 200 ms an automatic choice waits, and the map's first frame is then
# drawn in half blocks (in kitty at 90 x 32 cells, 765 x 576 at x = 18), and
# drawn again as a picture once they come. The automatic choice has tests of
# its own (terminal_questions_e2e.sh, the detection table, and the unit
# tests' LateAnswers for answers that come after it).
protocol=sixel
[ "$terminal" = kitty ] && protocol=kitty
show="for i in \$(seq 100); do [ '$wanted_size' = any ] || [ \"\$(stty size)\" = '$wanted_size' ] && break; sleep 0.1; done; stty size >'$work/started-size'; cd '$bin' && exec '$torveld' --display=terminal --graphics=$protocol 2>'$work/stderr'"
case "$terminal" in
    xterm)
        # A VT340 has sixels (DA1 lists 4); the colour registers and the
        # largest picture are made room for.
        xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
            -xrm 'XTerm*maxGraphicSize: 2000x2000' -b 0 -bw 0 -bg "#$background" -fg white \
            -geometry "$cells+0+0" -title torveld-e2e -e sh -c "$show" >"$work/terminal.log" 2>&1 &
        ;;
    kitty)
        LIBGL_ALWAYS_SOFTWARE=1 kitty --config=NONE -o background="#$background" -o window_padding_width=0 \
            -o remember_window_size=no -o initial_window_width="${cells%x*}c" -o initial_window_height="${cells#*x}c" \
            --title torveld-e2e sh -c "$show" >"$work/terminal.log" 2>&1 &
        ;;
    foot)
        export XDG_RUNTIME_DIR="$work/xdg"
        mkdir -m 700 "$XDG_RUNTIME_DIR"
        weston --backend=x11-backend.so --shell=kiosk-shell.so --socket=torveld-e2e --width=800 --height=600 \
            --use-pixman >"$work/weston.log" 2>&1 &
        pids+=($!)
        for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/torveld-e2e" ] && break; sleep 0.1; done
        [ -S "$XDG_RUNTIME_DIR/torveld-e2e" ] || fail "weston did not start: $(tail -3 "$work/weston.log")"
        WAYLAND_DISPLAY=torveld-e2e foot -o colors.background=$background -o colors.foreground=ffffff \
            -o pad=0x0 -o mouse.hide-when-typing=yes -e sh -c "$show" >"$work/terminal.log" 2>&1 &
        ;;
    mlterm)
        mlterm --border=0 --sb=false --bg "#$background" --fg white -g "$cells+0+0" -T torveld-e2e \
            -e sh -c "$show" >"$work/terminal.log" 2>&1 &
        ;;
    *) echo "unknown terminal $terminal"; exit 2 ;;
esac
term=$!
pids+=("$term")
started=$SECONDS

running() { kill -0 "$term" 2>/dev/null; }
in_time() { ((SECONDS - started < deadline_s)); }

window=""
for _ in $(seq 200); do
    running || fail "the terminal ended before its window appeared"
    if [ "$terminal" = foot ]; then
        # xdotool does not find weston's window by its name; xwininfo does.
        window=$(timeout 5 xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Weston Compositor.*/\1/p' | head -1 || true)
    else
        window=$(timeout 5 xdotool search --name '^torveld-e2e$' 2>/dev/null | head -1 || true)
    fi
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the terminal's window did not appear within 20 s"

# One screenshot of the window, given up after 5 s (import waits for ever on
# a window that has gone).
shot() { timeout 5 import -window "$window" "$work/shot.png" 2>/dev/null; }
# Whether the latest screenshot shows one of the pictures given; the name of
# the one it shows is then in $shown.
shown=""
shows() {
    shown=""
    "$compare" "$work/shot.png" "$background" "$tolerance" "$@" >"$work/compared" 2>&1 || return 1
    shown=$(sed -n 's|^matches .*/||p' "$work/compared")
}
# Notes a picture seen, once for each time it appears.
saw() {
    local n=${#seen[@]}
    ((n > 0)) && [ "${seen[n - 1]}" = "$1" ] || seen+=("$1")
}

# The notice page: its 80 x 25 cells in the terminal's font (xterm's "fixed",
# 6 x 13 pixels a cell).
seen_notice=false
while running && in_time; do
    if shot; then
        shows "$notice_page" && fail "the notice page is a picture, not characters"
        if [ "$terminal" = xterm ] && grep -q "^picture 480x325 at " "$work/compared"; then
            seen_notice=true
        fi
        # kitty, mlterm: their own fonts; only that something other than a picture shows.
        if [ "$terminal" != xterm ] && grep -q "^picture [1-9]" "$work/compared"; then
            seen_notice=true
        fi
        $seen_notice && { saw notice; break; }
    fi
    sleep 0.2
done
running || fail "the terminal ended before the notice page appeared"
$seen_notice || fail "the notice page did not appear as 80 x 25 characters within ${deadline_s} s"

# One key ends the notice page; the show then runs on by itself. With no
# window manager the key goes to the window under the pointer (XTEST; the
# terminals ignore keys sent to them as events).
timeout 5 xdotool mousemove --window "$window" 20 20 || fail "cannot move the pointer over the terminal"
timeout 5 xdotool key space || fail "cannot type a key"
seen_map=false
map_box=""
seen_screenshots=false
while ! $seen_screenshots; do
    running || fail "the terminal ended before the pages were seen as recorded"
    in_time || fail "no picture of the show for ${deadline_s} s"
    # A screenshot taken while the terminal redraws may fail: take the next.
    if ! shot; then sleep 0.05; continue; fi
    if shows "$map_first" "${map_later[@]}" "$screenshots_first" "${screenshots_later[@]}"; then
        saw "$shown"
        case "$shown" in
            pause-0[3-7].png)
                $seen_map || echo "map page: $shown ($(head -1 "$work/compared"))"
                map_box=$(head -1 "$work/compared")
                seen_map=true ;;
            pause-08.png) $seen_map || fail "the show reached the screenshot page; no later picture of the map page was seen as recorded" ;;
            pause-09.png | pause-1[0-4].png)
                $seen_map || fail "the show reached the screenshot page; no later picture of the map page was seen as recorded"
                echo "screenshot page: $shown ($(head -1 "$work/compared"))"
                [ "$(head -1 "$work/compared")" = "$map_box" ] ||
                    fail "the screenshot page is $(head -1 "$work/compared"), the map page $map_box: not one size"
                seen_screenshots=true ;;
        esac
    elif grep -q "^picture [1-9]" "$work/compared"; then
        saw "other-$(sed -n 's/^picture \([0-9x]*\) .*/\1/p' "$work/compared")"
    fi
    sleep 0.05
done
echo "pictures seen, in order: ${seen[*]}"
echo "PASS: $terminal shows the graphics pages as recorded"
