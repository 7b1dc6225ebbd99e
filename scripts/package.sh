#!/usr/bin/env bash
# Builds the Debian package build/torveld_<version>_<arch>.deb from the normal
# build (build/), with CPack's DEB generator: the programs stripped, installed
# under /usr, their dependencies worked out by dpkg-shlibdeps. Prints the
# package's path.
#   scripts/package.sh
# Installing it:  apt-get install ./build/torveld_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset normal >/dev/null && cmake --build --preset normal >/dev/null)
# CPack's files lie in build/_CPack_Packages; the package, in build/.
log=$root/build/cpack.log
(cd "$root/build" && cpack -G DEB >"$log" 2>&1) || { cat "$log" >&2; exit 1; }
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log"
