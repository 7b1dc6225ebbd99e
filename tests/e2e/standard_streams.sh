#!/usr/bin/env bash
# The headless show started with standard descriptors closed or full, as a
# user's shell can start it. Runs one scenario; exits 0 when it passes, 1 when
# it fails.
#
# Usage: standard_streams.sh TORVELD SCENARIO [RUN_ON_TERMINAL]
# Scenarios:
#   closed_1 closed_0_2 closed_0_1_2
#                the show with --record, a screenshot file missing, started
#                with those descriptors closed: frames.txt holds only the
#                timeline (no report inside it), status 255
#   help_full help_closed version_full version_closed
#                --help or --version to a full (/dev/full) or closed standard
#                output: status 1 and a message on standard error
#   report_full report_closed
#                a failing show whose report cannot be written: status 255
#                all the same, and standard error says so
#   help_pipe version_pipe
#                --help or --version into a pipe whose reader has gone:
#                status 1 and a message, not death by SIGPIPE
#   report_pipe  a failing show with --record whose report goes into a pipe
#                whose reader has gone: the whole recording all the same
#                (final.png, frames.txt, show.gif), status 255, and standard
#                error says why the report was lost
#   terminal_report_pipe
#                a failing show in a terminal (on a pseudo-terminal that
#                RUN_ON_TERMINAL gives it) with standard output and standard
#                error each into a pipe whose reader has gone: status 255
#   file_size_limit
#                --record under a file-size limit (ulimit -f) smaller than a
#                picture: the write fails as on a full disk, a message and
#                status 2, not death by SIGXFSZ
set -euo pipefail

torveld=$(realpath "$1")
scenario=$2
run_on_terminal=${3:+$(realpath "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the program alone, with no data folder beside it, finds only the
# screenshot files of the current folder: there fmkit.sc1 is missing.
data=$(dirname "$torveld")/../share/torveld
mkdir "$work/bin"
cp "$torveld" "$work/bin/torveld"
torveld=$work/bin/torveld
cp "$data/fmkit.sc2" "$work"/
cd "$work"

fail() {
    echo "FAIL ($scenario): $*"
    echo "--- standard error:"
    cat err 2>/dev/null || true
    exit 1
}

# Opens descriptor 7 on the writing end of a pipe whose reader has already
# gone: a FIFO opened for both ends, then the reading end closed.
open_pipe_without_reader() {
    mkfifo pipe
    exec 6<>pipe 7>pipe
    exec 6<&-
}

# Runs torveld with the arguments after "--", the descriptors named before it
# closed ("full" instead sends standard output to /dev/full, "pipe" into a
# pipe that no one reads); sets status.
run() {
    local closing=() arg
    while [ "$1" != -- ]; do
        case $1 in
            0) closing+=("0<&-") ;;
            1) closing+=("1>&-") ;;
            2) closing+=("2>&-") ;;
            full) closing+=(">/dev/full") ;;
            pipe) open_pipe_without_reader && closing+=(">&7") ;;
        esac
        shift
    done
    shift
    # Standard error goes to a file unless it is closed; the closings come
    # last, so they win.
    status=0
    eval "\"\$torveld\" \"\$@\" </dev/null >out 2>err ${closing[*]}" || status=$?
}

# Every line of frames.txt is a line of the ffmpeg concat timeline.
expect_only_timeline() {
    [ -s rec/frames.txt ] || fail "no frames.txt"
    if grep -vaE "^(file 'pause-[0-9]+\.png'|file 'final\.png'|duration [0-9.]+)$" rec/frames.txt >stray; then
        fail "frames.txt holds more than the timeline: $(head -c 200 stray | od -c | head -5)"
    fi
}

expect_status() { [ "$status" = "$1" ] || fail "exit status $status, expected $1"; }

case "$scenario" in
    closed_1 | closed_0_2 | closed_0_1_2)
        read -r -a closed <<<"$(tr _ ' ' <<<"${scenario#closed_}")"
        run "${closed[@]}" -- --display=headless --record=rec
        expect_status 255
        expect_only_timeline
        ;;
    help_full | help_closed | version_full | version_closed)
        option=--${scenario%_*}
        how=${scenario#*_}
        [ "$how" = closed ] && how=1
        run "$how" -- "$option"
        expect_status 1
        if [ "$how" = full ]; then
            grep -qF "torveld: cannot write to standard output: No space left on device" err || fail "no message"
        else
            grep -qF "torveld: cannot write to standard output: Bad file descriptor" err || fail "no message"
        fi
        ;;
    report_full | report_closed)
        how=${scenario#*_}
        [ "$how" = closed ] && how=1
        run "$how" -- --display=headless
        expect_status 255
        grep -qF "torveld: the failure report could not be written to standard output" err ||
            fail "standard error does not say that the report was lost"
        ;;
    help_pipe | version_pipe)
        run pipe -- "--${scenario%_*}"
        expect_status 1
        grep -qF "torveld: cannot write to standard output: Broken pipe" err || fail "no message"
        ;;
    report_pipe)
        run pipe -- --display=headless --record=rec
        expect_status 255
        expect_only_timeline
        for file in final.png show.gif; do
            [ -s "rec/$file" ] || fail "the recording has no $file"
        done
        grep -qF "torveld: the failure report could not be written to standard output: Broken pipe" err ||
            fail "standard error does not say that the report was lost"
        grep -qxF "torveld: the image file 'fmkit.sc1': no such file (looked for in '$PWD', then in '$work/share/torveld')" err ||
            fail "standard error does not name the file and the folders looked in"
        ;;
    terminal_report_pipe)
        ended=$("$run_on_terminal" --env=TERM=xterm --stdout=closed-pipe --stderr=closed-pipe -- \
            "$torveld" --display=terminal)
        [ "$ended" = "exit 255" ] || fail "the show in the terminal ended with '$ended', expected 'exit 255'"
        ;;
    file_size_limit)
        cp "$data/fmkit.sc1" .
        status=0
        (ulimit -f 4 && exec "$torveld" --display=headless --record=rec </dev/null >out 2>err) || status=$?
        expect_status 2
        grep -qF "torveld: recording into 'rec' stopped: " err || fail "no message about the recording"
        ;;
    *)
        echo "unknown scenario '$scenario'"
        exit 2
        ;;
esac
echo "PASS ($scenario)"
