#!/usr/bin/env bash
# Builds the web page and serves it on http://127.0.0.1:8000/ (loopback only).
#
#   scripts/web.sh [--port=N] [--build-only]
#
# Installs what it needs (scripts/install-deps.sh), builds the native pieces
# the web build takes (the glyph tables and the screenshot files, in build/),
# then the web build in build-web/: build-web/site/ (index.html, index.js,
# index.wasm, index.data) for any static web server, and
# build-web/torveld.html, one file that runs from file://.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=8000
serve=1
for argument in "$@"; do
  case "$argument" in
    --port=*)
      port=${argument#--port=}
      if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
        echo "web.sh: --port takes a number from 1 to 65535" >&2
        exit 2
      fi
      ;;
    --build-only) serve=0 ;;
    -h|--help) sed -n 2,10p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$argument' (try --help)" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh"
if ! command -v emcc >/dev/null 2>&1; then
  echo "web.sh: emcc not found: Debian's emscripten package could not be installed" >&2
  exit 1
fi
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

# The builds are the presets of CMakePresets.json, which CMake reads from the
# source folder. The web preset runs emcc on Debian's node and Python.
cd "$root"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake --preset normal
fi
cmake --build --preset normal -j "$jobs" --target torveld_font_tables screenshots torveld

cmake --preset web
cmake --build --preset web -j "$jobs"

echo "Built $root/build-web/site/ and $root/build-web/torveld.html"
if [ "$serve" -eq 1 ]; then
  echo "Serving http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$root/build-web/site" "$port"
fi
