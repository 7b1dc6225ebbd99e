#!/usr/bin/env bash
# Installs what torveld needs, builds it and runs the show from the current
# folder; the program finds its screenshot files in the build's data folder
# (a user's own fmkit.sc1 or fmkit.sc2 here comes first). Arguments are
# passed on to torveld.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset normal >/dev/null && cmake --build --preset normal >/dev/null)
exec "$root/build/bin/torveld" "$@"
