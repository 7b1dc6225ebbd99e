#!/usr/bin/env bash
# Installs what torveld needs, then builds and runs every test twice: in the
# normal build and in the sanitizer build (address and undefined behaviour).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# At most 6 jobs: the machine may be shared.
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTORVELD_SANITIZE=ON -DTORVELD_BENCH=OFF
cmake --build "$root/build-sanitize" -j "$jobs"
ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"

# The web page, built by emscripten and tested in headless Chromium against
# the native build above. Skipped only where emscripten cannot be installed.
if command -v emcc >/dev/null 2>&1; then
  "$root/scripts/web.sh" --build-only
  ctest --test-dir "$root/build-web" --output-on-failure
else
  echo "SKIP: the web page's tests: emscripten (emcc) is not installed and could not be"
fi
