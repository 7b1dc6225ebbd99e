#!/usr/bin/env bash
# The terminal pictures beside the tools a user would otherwise pick to put
# a picture on a terminal: img2sixel (libsixel's own) for sixels, chafa for
# sixels and kitty graphics. Each is given the finished map as the headless
# show records it; torveld's figures for the same picture come from the
# benchmark first_picture in the same run (the picture rendered, scaled and
# encoded as the terminal back end sends it, at 640 x 480). Each tool is
# given the map at that size with no dithering, and what it drew is decoded
# (bench/decode_terminal_picture.py) and compared with the map: its size and
# the pixels that are off are printed. Its time is that of its whole process
# on the map less that on a picture of one pixel (both medians of $runs), so
# that its start and its reading of the file are not counted, as the
# benchmark's in-process time counts neither. Prints, for each tool, the
# bytes and the time of one picture and torveld's as a ratio of them. A tool
# that is not installed is a SKIP, not a failure. Not a test: it asserts
# nothing. Needs Debian's python3-pil (exit 77 without it).
#
#   bench/terminal_picture_peers.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
bench="$build/bin/torveld_bench"
torveld="$build/bin/torveld"
runs=40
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

# A picture of one pixel, through which each tool's cost of starting, reading
# a PNG and writing is measured and taken off its time for the map.
/usr/bin/python3 - "$work/one.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(b"\0\0\0\0")) + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
PY

# The median milliseconds of a whole run of a command over $runs runs, its
# output in $work/out.
median_ms() {
    local start end times=()
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" >"$work/out"
        end=$(date +%s%N)
        times+=($((end - start)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e6 }'
}

ratio() { python3 -c "print('%.3f' % ($1 / $2))"; }

# report TOOL PROTOCOL COMMAND...: the tool run on the map and on the one
# pixel, its picture decoded and compared with the map (size, pixels more
# than 2 off in a channel, the largest difference), bytes and time beside
# torveld's.
report() {
    local name=$1 protocol=$2 ours_bytes ours_ms map_ms one_ms tool_ms tool_bytes checked
    shift 2
    one_ms=$(median_ms "$@" "$work/one.png")
    map_ms=$(median_ms "$@" "$map")
    tool_bytes=$(stat -c %s "$work/out")
    read -r width height differ largest < <(/usr/bin/python3 "$root/bench/decode_terminal_picture.py" "$work/out" "$map")
    checked="${width} x ${height}, $differ pixels off by more than 2 (at most $largest)"
    [ "$width x $height" = "640 x 480" ] || checked="$checked: NOT THE SAME SIZE"
    tool_ms=$(python3 -c "print('%.3f' % max($map_ms - $one_ms, 0.001))")
    ours_bytes=$(ours "$protocol" bytes)
    ours_ms=$(ours "$protocol" ms)
    echo "$name: $tool_bytes bytes, $tool_ms ms ($map_ms ms whole, $one_ms ms for one pixel; drew $checked);" \
        "torveld: $ours_bytes bytes ($(ratio "$ours_bytes" "$tool_bytes") x), $ours_ms ms ($(ratio "$ours_ms" "$tool_ms") x)"
}

if ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
    echo "SKIP: the pictures cannot be checked without Debian's python3-pil" >&2
    exit 77
fi

if command -v img2sixel >/dev/null 2>&1; then
    # Sixteen colour registers, no dithering: the map's own colours, as
    # torveld's registers are.
    report "img2sixel, sixel" 2 img2sixel --colors=16 --diffusion=none
else
    echo "SKIP: img2sixel is not installed (Debian: libsixel-bin)"
fi

if command -v chafa >/dev/null 2>&1; then
    # 80 x 60 cells of 8 x 8 pixels, chafa's own cell without a terminal:
    # 640 x 480, the map's size, no dithering. chafa's sixels choose their
    # own 256 registers (it has no setting for fewer).
    for format in sixels kitty; do
        protocol=2
        [ "$format" = kitty ] && protocol=1
        report "chafa, $format" "$protocol" chafa --format="$format" --size=80x60 --font-ratio=1/1 --scale=max --dither=none
    done
else
    echo "SKIP: chafa is not installed (Debian: chafa)"
fi
