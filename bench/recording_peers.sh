#!/usr/bin/env bash
# The recording's files and memory beside their peers, measured in one run:
#   - the recorded PNGs against the same pictures through `optipng -o7`
#     (target: at most 1.02 times its bytes) and `zopflipng -m
#     --filters=01234mepb` (at most 1.03 times; some five minutes of its);
#   - show.gif against `gifsicle -O3` of the same file (at most 1.05 times);
#   - the peak memory (maxrss) of a headless show with --record against the
#     same show without it, and in MiB (at most 6 MiB).
# A peer tool that is not installed is a SKIP line, not a failure
# (scripts/install-deps.sh --for=bench installs optipng, zopfli and gifsicle).
#
#   bench/recording_peers.sh [TORVELD]     (default: build/bin/torveld)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
torveld=${1:-$root/build/bin/torveld}
if [ ! -x "$torveld" ]; then
  echo "recording_peers: $torveld is not built (cmake --build --preset normal)" >&2
  exit 1
fi
torveld=$(realpath "$torveld")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/here"

record() { (cd "$work/here" && "$torveld" --display=headless --record="$1" </dev/null >/dev/null); }
bytes() { stat -c %s "$@" | awk '{ total += $1 } END { print total }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

record "$work/record"
pngs=("$work"/record/pause-*.png "$work/record/final.png")
png_bytes=$(bytes "${pngs[@]}")
gif_bytes=$(bytes "$work/record/show.gif")

if command -v optipng >/dev/null 2>&1; then
  mkdir "$work/optipng"
  cp "${pngs[@]}" "$work/optipng/"
  optipng -quiet -o7 "$work"/optipng/*.png
  peer=$(bytes "$work"/optipng/*.png)
  echo "recorded PNGs: $png_bytes bytes in ${#pngs[@]} files; optipng -o7: $peer; ratio $(ratio "$png_bytes" "$peer") (target <= 1.02)"
else
  echo "recorded PNGs: $png_bytes bytes in ${#pngs[@]} files; SKIP optipng -o7: optipng is not installed"
fi

if command -v zopflipng >/dev/null 2>&1; then
  mkdir "$work/zopflipng"
  for png in "${pngs[@]}"; do
    zopflipng -m --filters=01234mepb -y "$png" "$work/zopflipng/$(basename "$png")" >/dev/null
  done
  peer=$(bytes "$work"/zopflipng/*.png)
  echo "recorded PNGs: zopflipng -m --filters=01234mepb: $peer; ratio $(ratio "$png_bytes" "$peer") (target <= 1.03)"
else
  echo "recorded PNGs: SKIP zopflipng: zopfli is not installed"
fi

# The time --record takes, median of five, beside the show without it.
show_ms() {
  local runs=() run start
  for run in 1 2 3 4 5; do
    rm -rf "$work/timed"
    start=$(date +%s%N)
    (cd "$work/here" && "$torveld" --display=headless "$@" </dev/null >/dev/null)
    runs+=($((($(date +%s%N) - start) / 1000000)))
  done
  printf '%s\n' "${runs[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%d ms (%d-%d)", v[3], v[1], v[5] }'
}
echo "--record: $(show_ms --record="$work/timed"); the show without it: $(show_ms)"

if command -v gifsicle >/dev/null 2>&1; then
  gifsicle -O3 "$work/record/show.gif" -o "$work/gifsicle.gif"
  peer=$(bytes "$work/gifsicle.gif")
  echo "show.gif: $gif_bytes bytes; gifsicle -O3: $peer; ratio $(ratio "$gif_bytes" "$peer") (target <= 1.05)"
else
  echo "show.gif: $gif_bytes bytes; SKIP gifsicle -O3: gifsicle is not installed"
fi

# The median of five runs of each, in KiB.
peak_kib() {
  local runs=() run
  for run in 1 2 3 4 5; do
    rm -rf "$work/memory"
    runs+=("$( (cd "$work/here" && /usr/bin/time -f %M "$torveld" --display=headless "$@" </dev/null 2>&1 >/dev/null) | tail -n 1)")
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}
if [ -x /usr/bin/time ]; then
  with=$(peak_kib --record="$work/memory")
  without=$(peak_kib)
  echo "--record peak memory: $(awk -v k="$with" 'BEGIN { printf "%.2f", k / 1024 }') MiB; the show without --record:" \
       "$(awk -v k="$without" 'BEGIN { printf "%.2f", k / 1024 }') MiB; ratio $(ratio "$with" "$without") (target <= 6 MiB)"
else
  echo "--record peak memory: SKIP: /usr/bin/time is not installed"
fi
