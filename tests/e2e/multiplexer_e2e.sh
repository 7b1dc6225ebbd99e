#!/usr/bin/env bash
# End-to-end test of the show inside a multiplexer inside a real terminal
# (xterm as a VT340, which draws sixels), on a private Xvfb server:
#
#   tmux_passthrough     tmux with allow-passthrough on: the terminal outside
#                        is asked through the passthrough, and the map page
#                        must appear as recorded, drawn through it;
#   tmux                 tmux as it comes (passthrough off): the graphics pages
#                        are text cells, and no picture ever appears;
#   tmux_untold          the same with the show not told of tmux (TMUX unset,
#                        TERM=xterm-256color, as over ssh): it learns it from
#                        the answers;
#   screen               GNU screen as Debian sets it up (no alternate
#                        screen), the show not told of it either: the show
#                        leaves the cursor at the start of a fresh line below
#                        everything it drew.
# tmux_passthrough's show is not told of tmux either.
#
# In every case the show ends with status 0, and the pane's title (tmux) or
# the terminal's window title (screen) is what it was before: nothing of a
# question stays in a title. Keys are typed through the multiplexer; every
# wait is bounded, and the test fails at once with what it saw.
#
# Usage: multiplexer_e2e.sh TORVELD PICTURE_ON_SCREEN tmux_passthrough|tmux|tmux_untold|screen
# Exits 0 when it passes, 1 when it fails, 77 (skipped) when Xvfb, xdotool,
# ImageMagick, xterm or the multiplexer is not installed.
set -euo pipefail

torveld=$(realpath "$1")
compare=$(realpath "$2")
scenario=$3
bin=$(dirname "$torveld")
background=123456
deadline_s=120

source "$(dirname "$0")/../support/require_tools.sh"
case "$scenario" in
    tmux_passthrough | tmux | tmux_untold) require_tools Xvfb xdotool xdpyinfo import timeout xterm tmux ;;
    screen) require_tools Xvfb xdotool xdpyinfo import timeout xterm screen ;;
    *) echo "unknown scenario $scenario"; exit 2 ;;
esac

work=$(mktemp -d)
socket="torveld-e2e-$$"
pids=()
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    screen -S "$socket" -X quit >/dev/null 2>&1 || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL ($scenario): $*"
    echo "--- last comparison:"; cat "$work/compared" 2>/dev/null || true
    echo "--- the screen:"; cat "$work/screen.txt" 2>/dev/null || true
    echo "--- torveld's standard error:"; cat "$work/stderr" 2>/dev/null || true
    echo "--- terminal:"; tail -5 "$work/terminal.log" 2>/dev/null || true
    exit 1
}
source "$(dirname "$0")/../support/wait_for.sh"

(cd "$bin" && "$torveld" --display=headless --record="$work/recorded") || fail "the headless show failed"
map_later=("$work"/recorded/pause-0[3-7].png)

source "$(dirname "$0")/../support/private_xvfb.sh"
start_private_xvfb 1280x1024x24 "$work/xvfb.log" >"$work/xvfb.why" || { pids+=("$private_xvfb_pid"); fail "$(cat "$work/xvfb.why")"; }
pids+=("$private_xvfb_pid")

# The show, its status written when it ends; under screen a word printed after
# it marks where the cursor was left.
untold="env -u TMUX -u STY TERM=xterm-256color"
[ "$scenario" = tmux ] && untold=""
# It starts once the title has been read (the file go made).
show="until [ -e '$work/go' ]; do sleep 0.05; done; cd '$bin' && $untold '$torveld' --display=terminal 2>'$work/stderr'; echo \$? >'$work/status'"
export HOME="$work"  # no user's ~/.tmux.conf or ~/.screenrc
case "$scenario" in
    tmux_passthrough | tmux | tmux_untold)
        passthrough=off
        [ "$scenario" = tmux_passthrough ] && passthrough=on
        printf 'set -g allow-passthrough %s\nset -g status off\nset -g remain-on-exit on\n' "$passthrough" \
            >"$work/tmux.conf"
        inner="env -u TMUX_PANE tmux -L '$socket' -f '$work/tmux.conf' new-session -s show \"$show\""
        ;;
    screen)
        inner="screen -S '$socket' sh -c \"$show; printf 'AFTER-THE-SHOW'; sleep 60\""
        ;;
esac
xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
    -xrm 'XTerm*maxGraphicSize: 2000x2000' -b 0 -bw 0 -bg "#$background" -fg white \
    -geometry 110x40+0+0 -title torveld-e2e -e sh -c "$inner" >"$work/terminal.log" 2>&1 &
term=$!
pids+=("$term")
running() { kill -0 "$term" 2>/dev/null; }

window=""
find_window() { window=$(timeout 5 xdotool search --name '^torveld-e2e$' 2>/dev/null | head -1) && [ -n "$window" ]; }
wait_for 20 find_window || fail "the terminal's window did not appear within 20 s"

key() {
    case "$scenario" in
        screen) screen -S "$socket" -X stuff ' ' 2>/dev/null || true ;;
        *) tmux -L "$socket" send-keys -t show ' ' 2>/dev/null || true ;;
    esac
}
pane_title() { tmux -L "$socket" display-message -p -t show '#{pane_title}' 2>/dev/null; }
screen_text() {
    case "$scenario" in
        screen) rm -f "$work/screen.txt"; screen -S "$socket" -X hardcopy "$work/screen.txt" 2>/dev/null &&
                wait_for 5 test -s "$work/screen.txt" ;;
        *) tmux -L "$socket" capture-pane -p -t show >"$work/screen.txt" 2>/dev/null ;;
    esac
}
case "$scenario" in
    screen)
        title_before=$(xdotool getwindowname "$window")
        wait_for 20 screen_text || fail "screen did not start" ;;
    *)
        wait_for 20 pane_title >/dev/null || fail "tmux did not start"
        title_before=$(pane_title) ;;
esac
touch "$work/go"
# The notice page: its words as characters.
notice() { screen_text && grep -q "SHAREWARE" "$work/screen.txt"; }
wait_for 30 notice || fail "the notice page did not appear"
key

shot() { timeout 5 import -window "$window" "$work/shot.png" 2>/dev/null; }
seen_picture=false
seen_cells=false
started=$SECONDS
until [ -s "$work/status" ]; do
    running || fail "the terminal ended before the show"
    ((SECONDS - started < deadline_s)) || fail "the show did not end within ${deadline_s} s"
    if shot && "$compare" "$work/shot.png" "$background" 3,any "${map_later[@]}" >"$work/compared" 2>&1; then
        seen_picture=true
    fi
    # Text cells of a picture: block elements (U+2580 to U+259F) on the screen.
    if screen_text && LC_ALL=C grep -q $'\xe2\x96[\x80-\x9f]' "$work/screen.txt"; then seen_cells=true; fi
    # Keys hurry the show on once what is looked for was seen; until then it
    # runs by itself, so that no page goes by unseen on a loaded machine.
    case "$scenario" in
        tmux_passthrough) $seen_picture && key ;;
        tmux | tmux_untold) $seen_cells && key ;;
        *) key ;;
    esac
    sleep 0.2
done
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status"), expected 0"

case "$scenario" in
    tmux_passthrough)
        $seen_picture || fail "no later picture of the map page was seen as recorded through tmux's passthrough" ;;
    tmux | tmux_untold)
        ! $seen_picture || fail "a picture appeared though tmux passes none on"
        $seen_cells || fail "the graphics pages were not seen as text cells" ;;
esac
case "$scenario" in
    screen)
        [ "$(xdotool getwindowname "$window")" = "$title_before" ] ||
            fail "the terminal's title became '$(xdotool getwindowname "$window")', was '$title_before'"
        after() { screen_text && grep -q "AFTER-THE-SHOW" "$work/screen.txt"; }
        wait_for 10 after || fail "the word printed after the show did not appear"
        # The word starts its line, and nothing is drawn below it.
        line=$(grep -n "AFTER-THE-SHOW" "$work/screen.txt" | head -1)
        number=${line%%:*}
        [[ "${line#*:}" == AFTER-THE-SHOW* ]] || fail "the cursor was left inside a line: '${line#*:}'"
        below=$(tail -n +"$((number + 1))" "$work/screen.txt" | tr -d ' \n')
        [ -z "$below" ] || fail "the show drew below where the cursor was left: '$below'"
        ;;
    *)
        [ "$(pane_title)" = "$title_before" ] || fail "the pane's title became '$(pane_title)', was '$title_before'" ;;
esac
echo "PASS ($scenario): pictures $seen_picture, text cells $seen_cells, the title '$title_before' kept"
