#!/usr/bin/env bash
# End-to-end test of what the show asks a real terminal and what it leaves
# begun, on a private Xvfb server: kitty, or xterm as a VT340 (sixels). The
# whole show runs in the terminal under script(1), which logs every byte each
# way in order; a key is typed until the show ends. Then:
#   - the show ended with status 0;
#   - the first questions (what the terminal is, its sizes, DA1) went out
#     once, before anything a terminal could show (no string at all until
#     the first DA1 answer); the sixel questions only after the terminal's
#     device attributes listed sixels (xterm: once; kitty: never); the kitty
#     query only after the terminal named itself kitty (kitty: once; xterm:
#     never);
#   - every synchronized update that was ended had been begun;
#   - kitty logged no parse error and no update ended that was not begun.
#
# With a third word, sixel, kitty runs the show with --graphics=sixel, which
# its answers rule out: a warning says so, and no sixel is ever sent (kitty
# would print it as text).
#
# Usage: terminal_questions_e2e.sh TORVELD xterm|kitty [sixel]
# Exits 0 when it passes, 1 when it fails, 77 (skipped) when Xvfb, xdotool,
# script, python3 or the terminal is not installed.
set -euo pipefail

torveld=$(realpath "$1")
terminal=$2
forced=${3:-}
graphics=""
[ "$forced" = sixel ] && graphics=--graphics=sixel
bin=$(dirname "$torveld")

source "$(dirname "$0")/../support/require_tools.sh"
require_tools Xvfb xdotool script python3 "$terminal"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL ($terminal): $*"
    echo "--- torveld's standard error:"; cat "$work/stderr" 2>/dev/null || true
    echo "--- terminal's log:"; tail -5 "$work/terminal.log" 2>/dev/null || true
    echo "--- exit status: $(cat "$work/status" 2>/dev/null || echo none)"
    exit 1
}
source "$(dirname "$0")/../support/wait_for.sh"

# A display of our own, answering before anything is started on it.
source "$(dirname "$0")/../support/private_xvfb.sh"
start_private_xvfb 1280x1024x24 "$work/xvfb.log" >"$work/xvfb.why" || { pids+=("$private_xvfb_pid"); fail "$(cat "$work/xvfb.why")"; }
pids+=("$private_xvfb_pid")

# script logs both ways (-B) with the direction and size of each piece
# (-T, advanced format), and ends with the show's status (-e).
show="cd '$bin' && script -q -f -e -E never -B '$work/io' -T '$work/timing' -m advanced \
-c 'env -u TMUX -u STY $torveld --display=terminal $graphics 2>$work/stderr'; echo \$? > '$work/status'"
case "$terminal" in
    xterm)
        xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
            -xrm 'XTerm*maxGraphicSize: 2000x2000' -geometry 100x37+0+0 -title torveld-questions \
            -e sh -c "$show" >"$work/terminal.log" 2>&1 &
        ;;
    kitty)
        LIBGL_ALWAYS_SOFTWARE=1 kitty --config=NONE -o remember_window_size=no -o initial_window_width=90c \
            -o initial_window_height=32c --title torveld-questions sh -c "$show" >"$work/terminal.log" 2>&1 &
        ;;
    *) echo "unknown terminal $terminal"; exit 2 ;;
esac
pids+=($!)

find_window() { window=$(xdotool search --name '^torveld-questions$' 2>/dev/null | head -1) && [ -n "$window" ]; }
wait_for 20 find_window || fail "the terminal's window did not appear"
# Once the show has written its first page: the questions have gone out.
started() { [ -s "$work/io" ] && grep -qa SHAREWARE "$work/io"; }
wait_for 20 started || fail "the show did not draw its first page"

# With no window manager a key goes to the window under the pointer (XTEST).
xdotool mousemove --window "$window" 20 20
deadline=$((SECONDS + 60))
until [ -f "$work/status" ]; do
    ((SECONDS < deadline)) || fail "the show did not end after keys for 60 s"
    xdotool key space 2>/dev/null || true
    sleep 0.3
done
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status"), expected 0"

# The log in order: each piece of input (the terminal's answers and keys) and
# output (what the show wrote), as script's timing file tells them apart.
problems=()
python3 - "$work/io" "$work/timing" "$terminal" "$forced" <<'PYTHON' || problems+=("what the show asked or left begun")
import re, sys
data = open(sys.argv[1], 'rb').read()
data = data[data.index(b'\n') + 1:]  # script's own first line
pieces, at = [], 0
for line in open(sys.argv[2]):
    kind, _, size = line.split()[:3]
    if kind in ('I', 'O'):
        pieces.append((kind, data[at:at + int(size)]))
        at += int(size)
terminal = sys.argv[3]
forced = sys.argv[4]
questions = b'\x1b[>0q\x1b[14t\x1b[16t\x1b[c'
sixel_questions = b'\x1b[?1;1;0S\x1b[?2;1;0S'
kitty_query = b'\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\'
output = b''.join(p for k, p in pieces if k == 'O')
problems = []
if output.count(questions) != 1:
    problems.append('the first questions went out %d times' % output.count(questions))
# Nothing a terminal could show (a DCS or APC string) before its first DA1 answer.
answers_so_far, written = b'', b''
for kind, piece in pieces:
    if kind == 'I':
        answers_so_far += piece
        if re.search(rb'\x1b\[\?[0-9;]*c', answers_so_far):
            break
    else:
        written += piece
if b'\x1b_' in written or b'\x1bP' in written:
    problems.append('a string went out before the terminal told what it is')
# The kitty query: where it went out, after the terminal named itself kitty.
answers_so_far, named_kitty, kitty_asked = b'', False, 0
for kind, piece in pieces:
    if kind == 'I':
        answers_so_far += piece
        named_kitty = named_kitty or b'\x1bP>|kitty' in answers_so_far
    elif kitty_query in piece:
        kitty_asked += 1
        if not named_kitty:
            problems.append('the kitty query went out before the terminal named itself kitty')
expected_kitty = 1 if terminal == 'kitty' else 0
if kitty_asked != expected_kitty:
    problems.append('the kitty query went out %d times, expected %d' % (kitty_asked, expected_kitty))
# The sixel questions: where they went out, after an answer that lists sixels.
answers_so_far, sixels_listed, asked = b'', False, 0
for kind, piece in pieces:
    if kind == 'I':
        answers_so_far += piece
        sixels_listed = sixels_listed or re.search(rb'\x1b\[\?[0-9;]*;4[;c]', answers_so_far) is not None
    elif sixel_questions in piece:
        asked += 1
        if not sixels_listed:
            problems.append('the sixel questions went out before the terminal listed sixels')
expected_asks = 1 if terminal == 'xterm' else 0
if asked != expected_asks:
    problems.append('the sixel questions went out %d times, expected %d' % (asked, expected_asks))
# Synchronized updates: none ended that was not begun.
depth = 0
for mode in re.findall(rb'\x1b\[\?2026([hl])', output):
    depth += 1 if mode == b'h' else -1
    if depth < 0:
        problems.append('a synchronized update was ended that was not begun')
        break
# A sixel picture's string (DCS ... q) only where the terminal has sixels.
if terminal != 'xterm' and re.search(rb'\x1bP[0-9;]*q', output):
    problems.append('sixels were sent to a terminal whose answers rule them out')
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PYTHON

if [ "$terminal" = kitty ]; then
    ! grep -q "PARSE ERROR" "$work/terminal.log" || problems+=("kitty logged a parse error")
    ! grep -q "Pending mode stop" "$work/terminal.log" || problems+=("kitty logged an update ended that was not begun")
fi
if [ "$forced" = sixel ]; then
    grep -q -- "--graphics=sixel: the terminal answers that it has no sixels" "$work/stderr" ||
        problems+=("no warning that the sixels asked for are ruled out")
fi
[ "${#problems[@]}" = 0 ] || fail "$(printf '%s; ' "${problems[@]}")"
echo "PASS ($terminal): asked only what it can parse, ended only what was begun"
