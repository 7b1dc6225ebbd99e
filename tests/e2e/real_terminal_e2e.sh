#!/usr/bin/env bash
# End-to-end test of real pixels in real terminals, on a private Xvfb server:
# xterm as a VT340 (sixels) or kitty (the kitty graphics protocol, on Mesa's
# CPU OpenGL). The show runs in the terminal with --display=terminal and its
# window is captured with screenshots: after one key the map page, and later
# the screenshot page, must appear in it equal to the pictures the headless
# show records (sixel colours are whole percentages: a few units per channel
# are allowed). In xterm the notice page must show its texts as characters:
# 80 x 25 cells of xterm's own font, not a picture.
#
# Usage: real_terminal_e2e.sh TORVELD PICTURE_ON_SCREEN xterm|kitty
# Exits 0 when it passes, 1 when it fails, 77 (skipped) when Xvfb, xdotool,
# ImageMagick or the terminal is not installed.
set -euo pipefail

torveld=$(realpath "$1")
compare=$(realpath "$2")
terminal=$3
bin=$(dirname "$torveld")
background=123456
tolerance=3

for tool in Xvfb xdotool import "$terminal"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- last comparison:"; cat "$work/compared" 2>/dev/null || true
    echo "--- torveld's standard error:"; cat "$work/stderr" 2>/dev/null || true
    echo "--- terminal:"; tail -5 "$work/terminal.log" 2>/dev/null || true
    exit 1
}

# The pictures to expect.
(cd "$bin" && "$torveld" --display=headless --record="$work/recorded") || fail "the headless show failed"
map_pages=("$work"/recorded/pause-0[2-7].png)
screenshot_pages=("$work"/recorded/pause-0[89].png "$work"/recorded/pause-1[0-4].png)

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"

show="cd '$bin' && exec '$torveld' --display=terminal 2>'$work/stderr'"
case "$terminal" in
    xterm)
        # A VT340 has sixels (DA1 lists 4); the colour registers and the
        # largest picture are made room for.
        xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
            -xrm 'XTerm*maxGraphicSize: 2000x2000' -b 0 -bw 0 -bg "#$background" -fg white \
            -geometry 110x40+0+0 -title torveld-e2e -e sh -c "$show" >"$work/terminal.log" 2>&1 &
        ;;
    kitty)
        LIBGL_ALWAYS_SOFTWARE=1 kitty --config=NONE -o background="#$background" -o window_padding_width=0 \
            -o remember_window_size=no -o initial_window_width=90c -o initial_window_height=32c \
            --title torveld-e2e sh -c "$show" >"$work/terminal.log" 2>&1 &
        ;;
    *) echo "unknown terminal $terminal"; exit 2 ;;
esac
pids+=($!)

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^torveld-e2e$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the terminal's window did not appear"

shot() { import -window "$window" "$work/shot.png" 2>/dev/null; }
# Whether the latest screenshot shows one of the pictures given.
shows() { "$compare" "$work/shot.png" "$background" "$tolerance" "$@" >"$work/compared" 2>&1; }

# The notice page: its 80 x 25 cells in the terminal's font (xterm's "fixed",
# 6 x 13 pixels a cell).
seen_notice=false
for _ in $(seq 50); do
    sleep 0.2
    shot || continue
    shows "$work/recorded/pause-01.png" && fail "the notice page is a picture, not characters"
    if [ "$terminal" = xterm ] && grep -q "^picture 480x325 at " "$work/compared"; then
        seen_notice=true
        break
    fi
    # kitty: its own font; only that something other than a picture shows.
    if [ "$terminal" = kitty ] && grep -q "^picture [1-9]" "$work/compared"; then
        seen_notice=true
        break
    fi
done
$seen_notice || fail "the notice page did not appear as 80 x 25 characters"

# One key ends the notice page; the show then runs on by itself. With no
# window manager the key goes to the window under the pointer (XTEST; the
# terminals ignore keys sent to them as events).
xdotool mousemove --window "$window" 20 20
xdotool key space
seen_map=false
seen_screenshots=false
for _ in $(seq 300); do
    # A screenshot taken while the terminal redraws may fail: take the next.
    shot || { sleep 0.05; continue; }
    if ! $seen_map && shows "${map_pages[@]}"; then
        seen_map=true
        echo "map page: $(tail -1 "$work/compared") ($(head -1 "$work/compared"))"
    elif ! $seen_screenshots && shows "${screenshot_pages[@]}"; then
        seen_screenshots=true
        echo "screenshot page: $(tail -1 "$work/compared") ($(head -1 "$work/compared"))"
    fi
    $seen_map && $seen_screenshots && break
    sleep 0.05
done
$seen_map || fail "the map page never appeared as recorded"
$seen_screenshots || fail "the screenshot page never appeared as recorded"
echo "PASS: $terminal shows the graphics pages as recorded"
