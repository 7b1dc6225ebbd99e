#!/usr/bin/env bash
# Installs what building and running torveld needs, builds the show into
# build/ and runs it from the current folder.
#
#   scripts/run.sh [-h|--help] [--] [OPTION]...
#
# Every OPTION is passed on to the show (build/bin/torveld); after "--" every
# word is, so "scripts/run.sh -- --help" shows the show's own options. The
# show finds its screenshot files in the build's data folder (a user's own
# fmkit.sc1 or fmkit.sc2 in the current folder comes first).
#
# It says in one line what it does: installing the packages that are missing
# (scripts/install-deps.sh, through sudo), building (a few minutes the first
# time; the build's output is shown only when it fails; another script that
# builds in build/ at the time is waited for), starting the show.
# In the show each key skips to the next step; closing the window ends it,
# and so does "kill PID" from another shell. The status is the show's own
# (man torveld), or 1 when installing or building failed.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

# Only the words before a "--" are looked at: -h, or --help or any start of
# it, as the show reads its own.
show_options=()
while [ "$#" -gt 0 ]; do
  case $1 in
    --) shift; show_options+=("$@"); break ;;
    -h|--h|--he|--hel|--help) script_help; exit 0 ;;
    *) show_options+=("$1"); shift ;;
  esac
done

"$root/scripts/install-deps.sh"
jobs=$(build_jobs)
# CMake reads the presets from the current folder; the show runs in the
# user's.
here=$(pwd)
cd "$root"
lock_build_folder build
say "building the show in build/ (the first time takes a few minutes)"
quietly cmake --preset normal
quietly cmake --build --preset normal -j "$jobs" --target torveld torveld-image screenshots man_pages
say "starting the show: build/bin/torveld${show_options[*]:+ ${show_options[*]}}"
cd "$here"
unlock_build_folder
exec "$root/build/bin/torveld" "${show_options[@]}"
