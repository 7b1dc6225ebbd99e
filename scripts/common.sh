# shellcheck shell=bash
# What the scripts in this folder share; each one sources this file. Not a
# script of its own.
#
#   - script_help: the script's opening comment, which is its --help;
#   - read_options: the command line read the way torveld reads its own
#     (--name=VALUE or --name VALUE, any unambiguous start of a name, -h,
#     -- ends the options), through util-linux's getopt, which is
#     getopt_long;
#   - read_only_help: the same, for a script whose only option is --help;
#   - say: one line on standard error that tells what is happening, with
#     control characters shown as \xHH (visible);
#   - lock_build_folder: one script at a time builds in a build folder;
#   - quietly: a step whose output is shown only when it fails;
#   - build_jobs: how many jobs a build and a test run take.

script_name=$(basename "$0")
# The top of the source tree: the folder above this one.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Prints the script's opening comment, from its second line to the first line
# that is no comment, without the comment signs.
script_help() {
    sed -n '2,${/^#/!q;s/^# \{0,1\}//;p}' "$0"
}

# read_options SHORT LONG ARGUMENT...: reads the arguments with getopt(1),
# SHORT and LONG as getopt's --options and --longoptions take them, into the
# array parsed_options, each option as one word, then its value as the next
# word, then "--" and the other arguments. A refused command line ends the
# script with status 2 after getopt's own message.
read_options() {
    local short=$1 long=$2 parsed
    shift 2
    if ! parsed=$(getopt --quiet --name "$script_name" --options "$short" --longoptions "$long" -- "$@"); then
        # getopt's own message again, its words from the command line made
        # visible.
        local message
        message=$(getopt --name "$script_name" --options "$short" --longoptions "$long" -- "$@" 2>&1 >/dev/null || true)
        while IFS= read -r line; do { visible "$line"; echo; } >&2; done <<<"$message"
        echo "$script_name: try '$script_name --help'" >&2
        exit 2
    fi
    eval "parsed_options=($parsed)"
}

# read_only_help ARGUMENT...: for a script whose one option is -h or --help:
# shows the help and ends on it, refuses any other option, and leaves the
# other arguments in the array arguments.
read_only_help() {
    read_options h help "$@"
    local i
    for ((i = 0; i < ${#parsed_options[@]}; i++)); do
        case ${parsed_options[i]} in
            -h|--help) script_help; exit 0 ;;
            --) arguments=("${parsed_options[@]:i+1}"); return ;;
        esac
    done
}

# visible TEXT: TEXT with its control characters (C0, DEL, and C1 as UTF-8
# writes them) as \xHH, so that a word from the command line shown in a
# message cannot drive the terminal it is shown on.
visible() {
    local LC_ALL=C text=$1 out='' c i
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        if [[ $c == [[:cntrl:]] ]]; then
            printf -v c '\\x%02x' "'$c"
        elif [[ $c == $'\xc2' && ${text:i+1:1} == [$'\x80'-$'\x9f'] ]]; then
            printf -v c '\\xc2\\x%02x' "'${text:i+1:1}"
            i=$((i + 1))
        fi
        out+=$c
    done
    printf '%s' "$out"
}

# say TEXT...: one line on standard error, after the script's name, so that
# standard output stays the program's own; control characters made visible.
say() {
    echo "$script_name: $(visible "$*")" >&2
}

# lock_build_folder FOLDER: waits until no other script builds in FOLDER
# (under the source tree), then holds it until unlock_build_folder or the
# script's end: two builds in one folder at once race in the archiver and the
# linker. The lock is the descriptor build_lock_fd, on FOLDER/.build-lock,
# which every program started meanwhile inherits: a script unlocks before it
# starts what is not the build (the show, the tests), so that nothing left
# running holds the folder.
lock_build_folder() {
    local folder="$root/$1"
    mkdir -p "$folder" || exit 1
    exec {build_lock_fd}>"$folder/.build-lock" || exit 1
    if ! flock --nonblock "$build_lock_fd"; then
        say "waiting for another script that builds in $1/"
        flock "$build_lock_fd" || exit 1
    fi
}

unlock_build_folder() {
    [ -n "${build_lock_fd:-}" ] || return 0
    exec {build_lock_fd}>&-
    build_lock_fd=
}

# quietly COMMAND...: runs the command with its output kept aside in
# build/<script>.log. When it fails, its whole output is shown on standard
# error with a line that says so, and the script ends with status 1.
quietly() {
    local log="$root/build/${script_name%.sh}.log" status=0
    mkdir -p "$root/build"
    "$@" >"$log" 2>&1 </dev/null || status=$?
    if [ "$status" -ne 0 ]; then
        cat "$log" >&2
        say "failed (status $status): $*"
        say "its output is above, and kept in ${log#"$root"/}"
        exit 1
    fi
}

# The number of jobs for a build or a test run: CMake's own
# CMAKE_BUILD_PARALLEL_LEVEL where it is set, else one a core, at most 6,
# since the machine may be shared.
build_jobs() {
    local jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-}
    if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
        jobs=$(nproc)
        [ "$jobs" -gt 6 ] && jobs=6
    fi
    echo "$jobs"
}
