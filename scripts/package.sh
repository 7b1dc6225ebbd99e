#!/usr/bin/env bash
# Builds the Debian package build/torveld_<version>_<arch>.deb from the normal
# build (build/), with CPack's DEB generator: the programs stripped, installed
# under /usr, their dependencies worked out by dpkg-shlibdeps. Prints the
# package's path.
#
#   scripts/package.sh [-h|--help]
#
# It installs what building and packaging need (scripts/install-deps.sh
# --for=package) and says in one line what it does; the output of the build
# and of CPack is shown only when one fails (status 1).
# Installing the package:  sudo apt-get install ./build/torveld_*.deb
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

read_only_help "$@"
set -- "${arguments[@]}"
if [ "$#" -gt 0 ]; then
  echo "$script_name: unexpected argument '$(visible "$1")' (try '$script_name --help')" >&2
  exit 2
fi

"$root/scripts/install-deps.sh" --for=package
cd "$root"
say "building build/ (the first time takes a few minutes)"
quietly cmake --preset normal
quietly cmake --build --preset normal -j "$(build_jobs)"
# CPack's files lie in build/_CPack_Packages; the package, in build/.
say "packaging with CPack"
quietly bash -c 'cd build && cpack -G DEB'
# quietly kept CPack's output in build/package.log, which names the package.
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$root/build/package.log"
