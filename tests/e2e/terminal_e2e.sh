#!/usr/bin/env bash
# End-to-end test of the terminal display in a real terminal: tmux, with no
# display server. Runs one scenario and exits 0 when it passes, 1 when it
# fails and 77 (skipped) when tmux is not installed.
#
# Usage: terminal_e2e.sh TORVELD SCENARIO
# Scenarios:
#   orderly      the notice page in its colours; keys until the show ends: 0
#   ctrl_c       Ctrl+C is a key like any other: the show ends with 0
#   redirected   standard output to a file: the show still displays, ends 0
#   true_colour  COLORTERM=truecolor gives 24-bit colours
#   rows_24      an 80 x 24 terminal shows the page without its last row
#   resize       too small shows a note, growing again shows the page again
#   too_narrow   79 x 24: a message and status 2, nothing drawn
#   too_short    80 x 23: likewise
#   map_page     the map in half blocks of its colours (inside tmux the
#                automatic choice of graphics is half blocks), the heading and
#                the comments as characters; keys until the show ends: 0
#   missing_file no fmkit.sc1: the report and the prompt on the screen, a key
#                ends the show with 255, the report (without the prompt) also
#                on standard error, then a line that names the file and the
#                folders looked in
#   stop_continue stop_continue_ttin stop_continue_ttou
#                kill -TSTP (-TTIN, -TTOU) gives the terminal back while the
#                show is stopped; fg takes it again and redraws the page
#   stop_term_continue
#                stopped by kill -TSTP, then kill -TERM and kill -CONT: the
#                show ends by SIGTERM (143), the terminal given back
#   stop_bg      stopped by kill -TSTP, then continued in the background
#                (kill -CONT): it stops again by SIGTTOU without drawing;
#                fg then takes the terminal again and redraws the page
#   background_term
#                started in the background (&) from an interactive shell, the
#                show stops at once, the terminal untouched; kill -TERM then
#                kill -CONT end it by SIGTERM (143), still untouched
#   forced_sixel --graphics=sixel inside tmux, which passes no pictures on:
#                one warning on standard error before the show, which then
#                runs as usual, in text cells
#   ignored_usr1 ignored_hup ignored_term ignored_segv
#                a signal ignored when the show started (trap '' SIG, nohup)
#                stays ignored: sent from outside, it does not end the show
#   sigterm sigquit sigsegv sigabrt
#                the signal ends the show, killed by it (128 + number), and
#                the terminal is given back
#   sighup       SIGHUP is a terminal that hung up: the show ends as on a
#                lost display, the terminal given back, its recording whole,
#                a message and status 2
#   signal_NAME  any other signal whose default action ends a process (USR1,
#                ALRM, the real-time ones, ...): likewise killed by it, the
#                terminal given back
#   sigint sigxfsz
#                SIGINT or SIGXFSZ sent from outside does not end the show
#   window_killed
#                the tmux window is killed under the show: the terminal is
#                gone, and the show ends at once as on a lost display, its
#                recording whole (frames.txt, final.png, show.gif), status 2
#   window_killed_nohup
#                the same with SIGHUP ignored from the start (nohup): the
#                terminal's end is still a lost display, status 2
# Every scenario with a terminal left afterwards checks that its modes
# (stty -g) are the same before and after, and that the alternate screen is
# off and the cursor shown.
set -euo pipefail

torveld=$(realpath "$1")
scenario=$2

source "$(dirname "$0")/../support/require_tools.sh"
require_tools tmux

work=$(mktemp -d)
socket="torveld-e2e-${scenario}-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tmux_ kill-server >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

capture() { tmux_ capture-pane -p -t show "$@"; }
pane() { tmux_ display-message -p -t show "$1"; }

dump() {
    echo "--- screen:"
    capture 2>/dev/null || true
    echo "--- torveld's standard error:"
    cat "$work/stderr" 2>/dev/null || true
    echo "--- exit status: $(cat "$work/status" 2>/dev/null || echo none)"
}
fail() {
    echo "FAIL ($scenario): $*"
    dump
    exit 1
}

source "$(dirname "$0")/../support/wait_for.sh"

screen_has() { capture | grep -qF -- "$1"; }
alternate_screen_is() { [ "$(pane '#{alternate_on}')" = "$1" ]; }
ended() { [ -f "$work/status" ]; }

# Starts the show in a new tmux session of the given size. The wrapper keeps
# the terminal's modes before and after and the exit status, then stays, so
# the pane can still be looked at. With "outlive_terminal" it outlives the
# terminal instead, to tell the status after the terminal is gone: it catches
# SIGHUP (a caught signal is default again in the show, unlike an ignored
# one) and ends once it has written the status. With "job_control" the show
# runs as a job of a shell with job control, as from an interactive shell:
# when it stops, the wrapper waits for a file "continue" and then brings it
# back with fg, as a user would. With "background" it is started in the
# background (&) of an interactive shell, which writes its status when it
# ends. The signals named in $ignored are ignored when it starts; the show
# takes the options in $arguments.
ignored=""
arguments=""
start() {
    local columns=$1 rows=$2 colorterm=$3 stdout=$4 mode=${5:-stay}
    {
        printf 'work=%q torveld=%q colorterm=%q stdout=%q mode=%q ignored=%q arguments=%q\n' \
            "$work" "$torveld" "$colorterm" "$stdout" "$mode" "$ignored" "$arguments"
        cat <<'SCRIPT'
cd "$work"
[ "$mode" = outlive_terminal ] && trap 'echo hangup > wrapper_hangup' HUP
# The crash scenarios need no core dumps.
ulimit -c 0
stty -g > before
# The characters the show writes follow the locale; these scenarios read UTF-8.
show='[ -z "$1" ] || trap "" $1; echo $$ > pid; exec "$0" --display=terminal $2'
if [ "$mode" = job_control ]; then
    env TERM=screen LC_ALL=C.UTF-8 COLORTERM="$colorterm" sh -c "$show" "$torveld" "$ignored" "$arguments" >"$stdout" 2>stderr
    status=$?
    # 148 to 150: the show stopped (128 + SIGTSTP, SIGTTIN or SIGTTOU); it
    # goes on in the foreground when told to, or is continued from outside.
    while [ $status -ge 148 ] && [ $status -le 150 ]; do
        echo $status > stopped
        # wait returns at once while the show is stopped, with the status of
        # its last stop; continued from outside, it returns when the show
        # ends or stops again.
        while [ ! -f continue ]; do
            wait "$(cat pid)"
            new_status=$?
            [ $new_status = $status ] || break
            sleep 0.1
        done
        if [ -f continue ]; then
            rm -f continue
            fg >/dev/null 2>&1
            status=$?
        else
            status=$new_status
        fi
    done
    echo $status > status.tmp
elif [ "$mode" = background ]; then
    env TERM=screen LC_ALL=C.UTF-8 COLORTERM="$colorterm" sh -c "$show" "$torveld" "$ignored" "$arguments" >"$stdout" 2>stderr &
    job=$!
    # wait returns at once while bash takes the job for stopped, which it
    # may still do for a moment after the job was continued from outside;
    # so it is asked again until the process is gone. bash keeps the status
    # of a job that has ended for the wait after.
    while kill -0 $job 2>/dev/null; do
        wait $job
        sleep 0.1
    done
    wait $job
    echo $? > status.tmp
else
    env TERM=screen LC_ALL=C.UTF-8 COLORTERM="$colorterm" sh -c "$show" "$torveld" "$ignored" "$arguments" >"$stdout" 2>stderr
    echo $? > status.tmp
fi
stty -g > after 2>/dev/null
mv status.tmp status
[ "$mode" = outlive_terminal ] && exit 0
exec sleep 600
SCRIPT
    } >"$work/run.sh"
    # Only an interactive shell hands the terminal back to a job it continues,
    # and puts a job started with & in the background.
    local shell="bash"
    if [ "$mode" = job_control ] || [ "$mode" = background ]; then shell="bash --norc --noprofile -i"; fi
    tmux_ new-session -d -x "$columns" -y "$rows" -s show "$shell '$work/run.sh'"
}

show_pid() { cat "$work/pid"; }

wait_for_notice_page() {
    wait_for 15 screen_has "Iron Meridian" || fail "the notice page did not appear"
    [ "$(pane '#{alternate_on}')" = 1 ] || fail "the show is not on the alternate screen"
    [ "$(pane '#{cursor_flag}')" = 0 ] || fail "the cursor is shown during the show"
}

# Sends a key every 0.3 s until the show ends, for at most 30 s: however many
# pauses follow the notice page, each key ends one.
press_until_ended() {
    local key=$1 deadline=$((SECONDS + 30))
    until ended; do
        ((SECONDS < deadline)) || fail "the show did not end after keys for 30 s"
        tmux_ send-keys -t show "$key"
        sleep 0.3
    done
}

expect_status() {
    wait_for 10 ended || fail "torveld did not exit"
    local status
    status=$(cat "$work/status")
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

expect_terminal_given_back() {
    wait_for 5 test -f "$work/after" || fail "no terminal modes after the show"
    cmp -s "$work/before" "$work/after" ||
        fail "terminal modes changed: before $(cat "$work/before"), after $(cat "$work/after")"
    [ "$(pane '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on"
    [ "$(pane '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
}

# The SGR parameters in force where TEXT first starts on the screen, one per
# line: those of the run of SGR sequences just before it (tmux writes one
# sequence per attribute that changes).
style_before() {
    local esc=$'\e'
    capture -e | grep -oE "(${esc}\[[0-9;]*m)+$1" | head -n 1 | grep -oE "${esc}\[[0-9;]*m" |
        tr -d "${esc}[m" | tr ';' '\n'
}

# Whether the style before TEXT holds every SGR parameter given.
styled() {
    local text=$1 style
    shift
    style=$(style_before "$text")
    for parameter in "$@"; do
        grep -qx -- "$parameter" <<<"$style" || return 1
    done
}

# The notice page's text and colours, as tmux holds them. The PC's colour 1
# is SGR blue (34/44) and its colour 4 SGR red (31/41).
expect_notice_page_colours() {
    styled "Iron Meridian" 93 41 || fail "the title is not yellow (93) on red (41)"
    styled " is offered as SHAREWARE" 96 44 || fail "the box is not light cyan (96) on blue (44)"
    styled "Grand Column Tactician" 30 41 || fail "a game's name is not black (30) on red (41)"
    # The show blinks the words itself, every 229 ms: they are looked for in
    # white for at most 2 s (a capture may fall in the hidden phase), the
    # terminal is never asked to blink (SGR 5, which tmux would keep), and
    # within 2 s more the words are seen hidden.
    local seen_white=no seen_hidden=no
    for _ in $(seq 40); do
        if styled "BONUS!" 97; then seen_white=yes; break; fi
        sleep 0.05
    done
    [ "$seen_white" = yes ] || fail "\"BONUS!\" is not white (97)"
    ! capture -e | grep -qE $'\e\\[([0-9]*;)*5(;[0-9]*)*m' || fail "the page is sent with SGR 5, the terminal's own blink"
    for _ in $(seq 40); do
        if ! capture | grep -q "BONUS! Register IMR"; then seen_hidden=yes; break; fi
        sleep 0.05
    done
    [ "$seen_hidden" = yes ] || fail "\"BONUS!\" was shown in every capture for 2 s: it does not blink"
    # Code page 437 as Unicode: the shaded block and the check mark.
    screen_has "▒▒▒▒" || fail "no shaded blocks"
    screen_has "√ Grand Column Tactician" || fail "no check mark"
    screen_has "Riverton, WY 82501, U.S.A." || fail "no contact lines"
}

# Sends a key every 0.3 s until TEXT is on the screen, for at most 30 s.
press_until_seen() {
    local key=$1 text=$2 deadline=$((SECONDS + 30))
    until screen_has "$text"; do
        ((SECONDS < deadline)) || fail "\"$text\" did not appear after keys for 30 s"
        ended && fail "the show ended before \"$text\" appeared"
        tmux_ send-keys -t show "$key"
        sleep 0.3
    done
}

expect_killed_by() {
    local name=$1 number=$2
    start 80 25 "" /dev/tty
    wait_for_notice_page
    kill -s "$name" "$(show_pid)"
    expect_status $((128 + number))
    expect_terminal_given_back
}

# The recording in $work/rec ended whole: its timeline, last screen and GIF.
expect_recording_whole() {
    local name
    for name in frames.txt final.png show.gif pause-01.png; do
        [ -s "$work/rec/$name" ] || fail "the recording has no $name: $(ls "$work/rec" 2>&1 | tr '\n' ' ')"
    done
}

expect_ignored() {
    ignored=${2:-}
    start 80 25 "" /dev/tty
    wait_for_notice_page
    kill -s "$1" "$(show_pid)"
    sleep 1
    ended && fail "SIG$1 ended the show"
    screen_has "Iron Meridian" || fail "the notice page went away after SIG$1"
    press_until_ended Space
    expect_status 0
    expect_terminal_given_back
}

case "$scenario" in
    orderly)
        start 80 25 "" /dev/tty
        wait_for_notice_page
        expect_notice_page_colours
        press_until_ended Space
        expect_status 0
        expect_terminal_given_back
        [ ! -s "$work/stderr" ] || fail "something was written to standard error"
        ;;
    ctrl_c)
        start 80 25 "" /dev/tty
        wait_for_notice_page
        press_until_ended C-c
        expect_status 0
        expect_terminal_given_back
        ;;
    redirected)
        start 80 25 "" "$work/out.txt"
        wait_for_notice_page
        press_until_ended Enter
        expect_status 0
        expect_terminal_given_back
        [ ! -s "$work/out.txt" ] || fail "the orderly end wrote to standard output"
        ;;
    true_colour)
        start 80 25 truecolor /dev/tty
        wait_for_notice_page
        capture -e | grep -qF $'\e[48;2;0;0;170m' || fail "no 24-bit blue background"
        capture -e | grep -qF $'\e[38;2;255;255;85m\e[48;2;170;0;0mIron Meridian' ||
            fail "the title is not 24-bit yellow on red"
        press_until_ended Space
        expect_status 0
        expect_terminal_given_back
        ;;
    rows_24)
        start 80 24 "" /dev/tty
        wait_for_notice_page
        screen_has "Riverton, WY 82501, U.S.A." || fail "row 24 is not shown"
        press_until_ended Space
        expect_status 0
        expect_terminal_given_back
        ;;
    resize)
        start 80 25 "" /dev/tty
        wait_for_notice_page
        tmux_ resize-window -t show -x 60 -y 20
        wait_for 10 screen_has "Terminal too small" || fail "no note on a terminal made too small"
        screen_has "Iron Meridian" && fail "the page is still shown on a terminal too small"
        tmux_ resize-window -t show -x 100 -y 30
        wait_for 10 screen_has "Iron Meridian" || fail "the page did not come back"
        screen_has "Terminal too small" && fail "the note stayed"
        ended && fail "the show ended on a resize"
        press_until_ended Space
        expect_status 0
        expect_terminal_given_back
        ;;
    too_narrow | too_short)
        if [ "$scenario" = too_narrow ]; then size=(79 24); else size=(80 23); fi
        start "${size[0]}" "${size[1]}" "" /dev/tty
        expect_status 2
        grep -qF "the terminal is ${size[0]} x ${size[1]}; the show needs at least 80 x 24" "$work/stderr" ||
            fail "no clear message"
        expect_terminal_given_back
        screen_has "Iron Meridian" && fail "the page was drawn"
        ;;
    map_page)
        start 80 30 truecolor /dev/tty
        wait_for_notice_page
        tmux_ send-keys -t show Space
        wait_for 10 screen_has "User Comments on Grand Column Tactician" || fail "the map's heading did not appear"
        screen_has "▀" || fail "the map is not drawn in half blocks (tmux passes no pictures)"
        # The field's green and the sea's blue, in 24 bits.
        capture -e | grep -qE '[34]8;2;0;170;0[;m]' || fail "no green of the map"
        capture -e | grep -qE '[34]8;2;0;0;170[;m]' || fail "no blue of the map"
        styled "User Comments on Grand Column Tactician" 38 2 85 255 || fail "the heading is not light cyan"
        screen_has "GRANDCOLUMN TACTICIAN" || fail "the title is not readable"
        press_until_seen Space "... simple, subtle, and addictive !"
        press_until_ended Space
        expect_status 0
        expect_terminal_given_back
        ;;
    missing_file)
        # A copy of the program alone has no data folder beside it, and the
        # current folder holds no screenshot files either.
        mkdir "$work/bin"
        cp "$torveld" "$work/bin/torveld"
        torveld=$work/bin/torveld
        start 80 25 "" /dev/tty
        wait_for_notice_page
        press_until_seen Space "Hit any key to return to system"
        screen_has "File not found in module TORVELD  at address " || fail "no report on the screen"
        ended && fail "the show ended before a key was pressed at the prompt"
        tmux_ send-keys -t show x
        expect_status 255
        expect_terminal_given_back
        grep -qF "File not found in module TORVELD  at address " "$work/stderr" ||
            fail "the report was not kept on standard error"
        ! grep -qF "Hit any key" "$work/stderr" || fail "the copy on standard error carries the key prompt"
        grep -qE "^torveld: the image file 'fmkit.sc1': no such file \(looked for in '.+', then in '$work/share/torveld'\)\$" \
            "$work/stderr" || fail "standard error does not name the file and the folders looked in"
        ;;
    sigint) expect_ignored INT ;;
    forced_sixel)
        arguments=--graphics=sixel
        start 80 25 "" /dev/tty
        wait_for_notice_page
        expected="torveld: --graphics=sixel: tmux, which the show runs in, passes no pictures on (\"set -g allow-passthrough on\" in ~/.tmux.conf lets it), so the map and the screenshot page are drawn in text cells"
        [ "$(grep -c . "$work/stderr")" = 1 ] && grep -qF "$expected" "$work/stderr" ||
            fail "not the one warning on standard error"
        press_until_ended Space
        expect_status 0
        expect_terminal_given_back
        ;;
    ignored_usr1) expect_ignored USR1 USR1 ;;
    ignored_hup) expect_ignored HUP HUP ;;
    ignored_term) expect_ignored TERM TERM ;;
    ignored_segv)
        # The address sanitizer would put its own SIGSEGV handler in place of
        # the ignored one, before the program looks.
        export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0"
        expect_ignored SEGV SEGV
        ;;
    sigxfsz) expect_ignored XFSZ ;;
    window_killed | window_killed_nohup)
        arguments="--record=$work/rec"
        [ "$scenario" = window_killed_nohup ] && ignored=HUP
        start 80 25 "" /dev/tty outlive_terminal
        wait_for_notice_page
        pid=$(show_pid)
        tmux_ kill-window -t show
        wait_for 5 ended || fail "the show did not end when its terminal went away"
        ! kill -0 "$pid" 2>/dev/null || fail "the show is still running without its terminal"
        status=$(cat "$work/status")
        [ "$status" = 2 ] || fail "exit status $status, expected 2 (a lost display)"
        expect_recording_whole
        grep -qxF "torveld: the terminal /dev/tty hung up" "$work/stderr" || fail "no message: $(cat "$work/stderr")"
        ;;
    stop_continue | stop_continue_ttin | stop_continue_ttou)
        signal=TSTP
        [ "$scenario" = stop_continue_ttin ] && signal=TTIN
        [ "$scenario" = stop_continue_ttou ] && signal=TTOU
        start 80 25 "" /dev/tty job_control
        wait_for_notice_page
        kill -s "$signal" "$(show_pid)"
        wait_for 10 alternate_screen_is 0 || fail "the alternate screen stayed on while stopped"
        [ "$(pane '#{cursor_flag}')" = 1 ] || fail "the cursor stayed hidden while stopped"
        [ "$(stty -g -F "$(pane '#{pane_tty}')")" = "$(cat "$work/before")" ] ||
            fail "the terminal's modes were not given back while stopped"
        grep -q '^State:.*stopped' "/proc/$(show_pid)/status" || fail "the show did not stop"
        wait_for 10 test -f "$work/stopped" || fail "the shell did not see the show stop"
        [ "$(cat "$work/stopped")" = $((128 + $(kill -l "$signal"))) ] ||
            fail "the show stopped with status $(cat "$work/stopped"), not by SIG$signal"
        touch "$work/continue"
        wait_for 10 alternate_screen_is 1 || fail "the alternate screen did not come back"
        wait_for 10 screen_has "Iron Meridian" || fail "the page was not redrawn"
        [ "$(pane '#{cursor_flag}')" = 0 ] || fail "the cursor is shown after continuing"
        press_until_ended Space
        expect_status 0
        expect_terminal_given_back
        ;;
    stop_term_continue)
        start 80 25 "" /dev/tty job_control
        wait_for_notice_page
        kill -s TSTP "$(show_pid)"
        wait_for 10 test -f "$work/stopped" || fail "the show did not stop"
        kill -s TERM "$(show_pid)"
        kill -s CONT "$(show_pid)"
        expect_status 143
        expect_terminal_given_back
        ;;
    stop_bg)
        start 80 25 "" /dev/tty job_control
        wait_for_notice_page
        kill -s TSTP "$(show_pid)"
        wait_for 10 grep -qx 148 "$work/stopped" || fail "the show did not stop by SIGTSTP"
        kill -s CONT "$(show_pid)"
        wait_for 10 grep -qx 150 "$work/stopped" || fail "the show continued in the background did not stop by SIGTTOU"
        alternate_screen_is 0 || fail "the show in the background took the alternate screen"
        screen_has "Iron Meridian" && fail "the show in the background drew its page"
        touch "$work/continue"
        wait_for 10 alternate_screen_is 1 || fail "the alternate screen did not come back"
        wait_for 10 screen_has "Iron Meridian" || fail "the page was not redrawn"
        press_until_ended Space
        expect_status 0
        expect_terminal_given_back
        ;;
    background_term)
        start 80 25 "" /dev/tty background
        wait_for 10 test -s "$work/pid" || fail "the show did not start"
        pid=$(show_pid)
        show_stopped() { grep -q '^State:.*stopped' "/proc/$pid/status"; }
        wait_for 10 show_stopped || fail "the show in the background did not stop"
        alternate_screen_is 0 || fail "the show in the background took the alternate screen"
        screen_has "Iron Meridian" && fail "the show in the background drew its page"
        kill -s TERM "$pid"
        kill -s CONT "$pid"
        expect_status 143
        expect_terminal_given_back
        ;;
    sigterm) expect_killed_by TERM 15 ;;
    sighup)
        arguments="--record=$work/rec"
        start 80 25 "" /dev/tty
        wait_for_notice_page
        kill -s HUP "$(show_pid)"
        expect_status 2
        expect_terminal_given_back
        expect_recording_whole
        grep -qxF "torveld: the terminal /dev/tty hung up" "$work/stderr" || fail "no message: $(cat "$work/stderr")"
        ;;
    sigquit) expect_killed_by QUIT 3 ;;
    sigsegv) expect_killed_by SEGV 11 ;;
    sigabrt) expect_killed_by ABRT 6 ;;
    signal_*) expect_killed_by "${scenario#signal_}" "$(kill -l "${scenario#signal_}")" ;;
    *)
        echo "unknown scenario '$scenario'"
        exit 2
        ;;
esac
echo "PASS ($scenario)"
