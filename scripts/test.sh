#!/usr/bin/env bash
# Installs what torveld needs, then builds and runs every test twice: in the
# normal build and in the sanitizer build (address and undefined behaviour).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# At most 6 jobs: the machine may be shared.
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

# The builds are the presets of CMakePresets.json, which CMake reads from the
# source folder.
cd "$root"
cmake --preset normal
cmake --build --preset normal -j "$jobs"
ctest --preset normal -j "$jobs"

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# The web page, built by emscripten and tested in headless Chromium against
# the native build above. Skipped only where emscripten cannot be installed.
if command -v emcc >/dev/null 2>&1; then
  "$root/scripts/web.sh" --build-only
  ctest --preset web
else
  echo "SKIP: the web page's tests: emscripten (emcc) is not installed and could not be"
fi
