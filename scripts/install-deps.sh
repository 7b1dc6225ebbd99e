#!/usr/bin/env bash
# Installs the Debian packages that a piece of work needs, those of them not
# installed yet, with apt-get (through sudo when not run as root).
#
#   scripts/install-deps.sh [--for=WORK]... [PACKAGE]...
#
#   --for=run       building torveld and running the show (the default):
#                   the compiler, CMake, Ninja, the libraries it links,
#                   GoogleTest and Google Benchmark (the build has its tests
#                   and benchmarks) and libsixel-dev (their sixel reference
#                   and decoder; the program does not link it), the console
#                   fonts, scdoc
#   --for=package   also what a Debian package is made with (dpkg-dev, file)
#   --for=test      also what the tests run: tmux, GNU screen, Xvfb,
#                   openbox, xterm, kitty, mlterm, foot in weston, ImageMagick, valgrind, man, lintian, the desktop
#                   and AppStream validators, the locales, ffmpeg (the video
#                   recipe and the captions) (and --for=package)
#   --for=web       also emscripten, which builds the web page, and Python,
#                   whose web server scripts/web.sh starts, with PIL, which
#                   reads the first frame the page draws before its program
#   --for=web-test  also headless Chromium and Python's DevTools client,
#                   which test the web page (with --for=web's PNG reader)
#   --for=bench     also Xvfb, on which scripts/bench-latency.sh and the
#                   window's benchmarks measure the window (with xdotool,
#                   xmessage, perf), PIL, and the peers the benchmarks
#                   compare with:
#                   optipng, zopflipng (zopfli), gifsicle, img2sixel
#                   (libsixel-bin), chafa and libchafa-dev (the text cells
#                   beside chafa's)
#   --for=fuzz      also clang and its libFuzzer runtime
#   PACKAGE...      any other packages
#   -h, --help      shows this help
#
# It says in one line what it installs, and nothing when everything is
# there; apt-get's own output is shown only when it fails. Exit status: 0 when
# everything asked for is installed, 1 when apt-get failed, 2 for a bad
# command line.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

run_packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libdeflate-dev libgif-dev
  libsixel-dev
  libsdl2-dev libx11-dev libxtst-dev libdecor-0-plugin-1-cairo
  console-setup-linux scdoc
)
package_packages=(dpkg-dev file)
test_packages=(
  tmux screen locales
  xvfb xdotool imagemagick x11-utils openbox weston
  xterm kitty mlterm foot libgl1-mesa-dri libglx-mesa0 fonts-dejavu-core
  valgrind
  groff-base man-db bsdextrautils
  lintian desktop-file-utils appstream
  ffmpeg
  bindfs
)
web_packages=(emscripten python3 python3-pil)
web_test_packages=(chromium-headless-shell python3-websocket)
# The peers the benchmarks measure the show's files and pictures against:
# optipng and zopflipng (zopfli) and gifsicle for the PNG and GIF files, img2sixel (libsixel-bin)
# and chafa for the terminal's pictures, libchafa-dev for its text cells beside
# ours (bench/text_cells, built only where it is installed). A figure whose
# peer is missing says SKIP.
# The window's benchmarks run on Xvfb, type with xdotool, start xmessage
# (x11-utils) beside the window and profile with perf; the terminal pictures'
# peers are decoded with Python's PIL.
bench_packages=(xvfb xdotool x11-utils linux-perf python3-pil optipng zopfli gifsicle libsixel-bin chafa libchafa-dev)
fuzz_packages=(clang libclang-rt-14-dev)

wanted=("${run_packages[@]}")
read_options h help,for: "$@"
set -- "${parsed_options[@]}"
while [ "$1" != -- ]; do
  case $1 in
    -h|--help) script_help; exit 0 ;;
    --for)
      case $2 in
        run) ;;
        package) wanted+=("${package_packages[@]}") ;;
        test) wanted+=("${package_packages[@]}" "${test_packages[@]}") ;;
        web) wanted+=("${web_packages[@]}") ;;
        web-test) wanted+=("${web_test_packages[@]}") ;;
        bench) wanted+=("${bench_packages[@]}") ;;
        fuzz) wanted+=("${fuzz_packages[@]}") ;;
        *)
          echo "$script_name: unknown --for '$(visible "$2")' (choose run, package, test, web, web-test, bench or fuzz)" >&2
          exit 2
          ;;
      esac
      shift
      ;;
  esac
  shift
done
shift
wanted+=("$@")

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A package named twice is installed once.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
say "installing ${#missing[@]} package(s) with apt-get${sudo[*]:+ through sudo}: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
quietly "${sudo[@]}" apt-get update -qq
quietly "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
