#!/usr/bin/env bash
# Builds the web page and serves it on http://127.0.0.1:8000/ (loopback only).
#
#   scripts/web.sh [--port=N] [--build-only] [-h|--help]
#
#   --port=N       serves on port N (1 to 65535) instead of 8000
#   --build-only   builds, does not serve
#   -h, --help     shows this help
#
# A value may also follow its option as the next word (--port 8101), and any
# unambiguous start of an option's name will do (--build).
#
# Installs what it needs (scripts/install-deps.sh --for=web: emscripten),
# builds the native pieces the web build takes (the glyph tables and the
# screenshot files, in build/), then the web build in build-web/:
# build-web/site/ (index.html, index.js, index.wasm, index.data) for any
# static web server, and build-web/torveld.html, one file that runs from
# file://. It says in one line what it does; a build's output is shown only
# when it fails (status 1).
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

port=8000
serve=1
read_options h help,port:,build-only "$@"
set -- "${parsed_options[@]}"
while [ "$1" != -- ]; do
  case $1 in
    --port)
      port=$2
      if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
        echo "$script_name: --port takes a number from 1 to 65535" >&2
        exit 2
      fi
      shift
      ;;
    --build-only) serve=0 ;;
    -h|--help) script_help; exit 0 ;;
  esac
  shift
done
shift
if [ "$#" -gt 0 ]; then
  echo "$script_name: unexpected argument '$(visible "$1")' (try '$script_name --help')" >&2
  exit 2
fi

"$root/scripts/install-deps.sh" --for=web
if ! command -v emcc >/dev/null 2>&1; then
  echo "$script_name: emcc not found: Debian's emscripten package could not be installed" >&2
  exit 1
fi
jobs=$(build_jobs)

# The builds are the presets of CMakePresets.json, which CMake reads from the
# source folder. The web preset runs emcc on Debian's node and Python.
cd "$root"
say "building the native pieces in build/ (the first time takes a few minutes)"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  quietly cmake --preset normal
fi
quietly cmake --build --preset normal -j "$jobs" --target torveld_font_tables screenshots torveld
say "building the web page in build-web/"
quietly cmake --preset web
quietly cmake --build --preset web -j "$jobs"

say "built build-web/site/ and build-web/torveld.html"
if [ "$serve" -eq 1 ]; then
  say "serving http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$root/build-web/site" "$port"
fi
