#!/usr/bin/env bash
# The terminal pictures beside the tools a user would otherwise pick to put
# a picture on a terminal: img2sixel (libsixel's own) for sixels, chafa for
# sixels and kitty graphics. Each is given the finished map as the headless
# show records it; torveld's figures for the same picture come from the
# benchmark first_picture in the same run (the picture rendered, scaled and
# encoded as the terminal back end sends it, at 640 x 480). Prints, for each
# tool, the bytes and the time of one picture and torveld's as a ratio of
# them. A tool that sizes its picture otherwise is counted by the pixels it
# says it sent. A tool that is not installed is a SKIP, not a failure. Not a
# test: it asserts nothing.
#
#   bench/terminal_picture_peers.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
bench="$build/bin/torveld_bench"
torveld="$build/bin/torveld"
runs=20
if [ ! -x "$bench" ] || [ ! -x "$torveld" ]; then
    echo "no $bench or $torveld: build the normal preset first" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build/bin" && "$torveld" --display=headless --record="$work/recorded" >/dev/null)
map="$work/recorded/pause-07.png"

# torveld: the bytes and the mean time of one picture, kitty (1) and sixel (2).
"$bench" --benchmark_filter='^first_picture/blocks_kitty_sixel:[12]$' --benchmark_format=json \
    >"$work/ours.json" 2>/dev/null
cat >"$work/ours.py" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
run = next(r for r in runs if r["name"].endswith(":" + sys.argv[2]))
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
print(int(run["bytes"]) if sys.argv[3] == "bytes" else "%.3f" % (run["real_time"] * scale))
PY
ours() { python3 "$work/ours.py" "$work/ours.json" "$1" "$2"; }

# The bytes of a tool's picture as for one of 640 x 480 pixels, by the size it
# says it sent (sixels' raster attributes, kitty's s and v keys).
cat >"$work/bytes.py" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
size = re.search(rb'"\d+;\d+;(\d+);(\d+)', data) or re.search(rb"s=(\d+),v=(\d+)", data)
pixels = int(size.group(1)) * int(size.group(2)) if size else 640 * 480
print(round(len(data) * 640 * 480 / pixels))
PY

# The mean milliseconds of a command over $runs runs, its output in $work/out.
time_ms() {
    local start end
    start=$(date +%s%N)
    for _ in $(seq "$runs"); do "$@" >"$work/out"; done
    end=$(date +%s%N)
    python3 -c "print('%.3f' % (($end - $start) / 1e6 / $runs))"
}

ratio() { python3 -c "print('%.3f' % ($1 / $2))"; }

report() {  # report TOOL PROTOCOL TOOL_MS
    local ours_bytes ours_ms tool_bytes
    ours_bytes=$(ours "$2" bytes)
    ours_ms=$(ours "$2" ms)
    tool_bytes=$(python3 "$work/bytes.py" "$work/out")
    echo "$1: $tool_bytes bytes, $3 ms; torveld: $ours_bytes bytes ($(ratio "$ours_bytes" "$tool_bytes") x)," \
        "$ours_ms ms ($(ratio "$ours_ms" "$3") x)"
}

if command -v img2sixel >/dev/null 2>&1; then
    # Sixteen colours: the map's own, as torveld's registers are.
    report "img2sixel, sixel" 2 "$(time_ms img2sixel --colors=16 "$map")"
else
    echo "SKIP: img2sixel is not installed (Debian: libsixel-bin)"
fi

if command -v chafa >/dev/null 2>&1; then
    for format in sixels kitty; do
        protocol=2
        [ "$format" = kitty ] && protocol=1
        report "chafa, $format" "$protocol" "$(time_ms chafa --format="$format" --size=80x30 "$map")"
    done
else
    echo "SKIP: chafa is not installed (Debian: chafa)"
fi
