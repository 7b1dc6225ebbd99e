#!/usr/bin/env bash
# Installs what torveld needs, builds it and runs the show from the folder that
# holds its screenshot files. Arguments are passed on to torveld.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" >/dev/null
cd "$root/build/bin"
exec ./torveld "$@"
