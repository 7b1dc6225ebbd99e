"""Puts the program's first frame into the site's page, so that the page can
draw it as soon as its canvas is read, long before the program has loaded.

    first_frame.py --picture=PNG --script=stand_in.js --shell=IN --out=OUT

PNG is the screen at the start of the show's first pause, as the native
program records it (`--record`); the web program's first frame is that same
screen, which the page's tests check pixel for pixel. The picture goes into
stand_in.js as tiles: the distinct tiles of the picture, each of at most two
colours (as a text screen's cells are), as its colours and one bit a pixel,
and the picture as a map of them (a text screen has a few hundred distinct
cells), which the page decodes at once, without waiting for an image decoder.
The script replaces @TORVELD_FIRST_FRAME@ in the shell IN, written to OUT
whole (through a temporary file beside it) or not at all.
"""

import argparse
import base64
import json
import os
import sys
import tempfile

from PIL import Image

# The tile sizes tried, as (width, height) in pixels: text cells are 9 or 8
# pixels wide and 16, 14 or 8 tall.
TILE_SIZES = [(w, h) for w in (8, 9, 16) for h in (8, 14, 16)]


def palette_and_indices(path):
    """The picture's size, its colours (at most 16) and each pixel's index
    into them."""
    with Image.open(path) as image:
        width, height = image.size
        pixels = list(image.convert("RGB").getdata())
    colours = sorted(set(pixels))
    if len(colours) > 16:
        sys.exit("first_frame.py: %s has %d colours; the page's picture holds 16 at most" % (path, len(colours)))
    index = {colour: i for i, colour in enumerate(colours)}
    return width, height, colours, bytes(index[p] for p in pixels)


def tile_record(tile):
    """One tile as its two colours (the first in the low half of a byte) and
    one bit a pixel, set where the second colour is, the first pixel in the
    lowest bit of the first byte; None for a tile of more colours."""
    used = sorted(set(tile))
    if len(used) > 2:
        return None
    first, second = used[0], used[-1]
    bits = bytearray((len(tile) + 7) // 8)
    for i, colour in enumerate(tile):
        if colour == second and second != first:
            bits[i // 8] |= 1 << (i % 8)
    return bytes([first | second << 4]) + bytes(bits)


def tiled(width, height, indices, tile_width, tile_height):
    """The picture cut into tiles: the distinct tiles' records, the map of
    the picture's tiles row by row (two bytes a tile, low byte first, where
    there are more than 256), and the commonest tile of one colour (None
    where there is none) with that colour, which the page fills the picture
    with first. None where a tile has more than two colours."""
    tiles, records, picture = {}, bytearray(), []
    for top in range(0, height, tile_height):
        for left in range(0, width, tile_width):
            tile = bytes(indices[(top + y) * width + left + x] for y in range(tile_height) for x in range(tile_width))
            if tile not in tiles:
                record = tile_record(tile)
                if record is None:
                    return None
                tiles[tile] = len(tiles)
                records += record
            picture.append(tiles[tile])
    wide = len(tiles) > 256
    tile_map = b"".join(n.to_bytes(2, "little") if wide else bytes([n]) for n in picture)
    plain = {n: tile[0] for tile, n in tiles.items() if len(set(tile)) == 1}
    background = max(plain, key=picture.count) if plain else None
    return bytes(records), tile_map, wide, background, plain.get(background, indices[0])


def frame_object(path):
    """The picture as the page's script takes it: the tile size of those
    tried that gives the fewest bytes."""
    width, height, colours, indices = palette_and_indices(path)
    best = None
    for tile_width, tile_height in TILE_SIZES:
        if width % tile_width or height % tile_height:
            continue
        found = tiled(width, height, indices, tile_width, tile_height)
        if found is None:
            continue
        size = len(found[0]) + len(found[1])
        if best is None or size < best[0]:
            best = (size, tile_width, tile_height) + found
    if best is None:
        sys.exit("first_frame.py: %s (%d x %d) cannot be cut into tiles of at most two colours each"
                 % (path, width, height))
    _, tile_width, tile_height, records, tile_map, wide, background, colour = best
    return {
        "width": width, "height": height, "tileWidth": tile_width, "tileHeight": tile_height,
        "palette": [r << 16 | g << 8 | b for r, g, b in colours],
        "tiles": base64.b64encode(records).decode("ascii"),
        "map": base64.b64encode(tile_map).decode("ascii"), "wideMap": wide,
        # Without a tile of one colour, every tile is copied over the first pixel's colour.
        "background": colour, "backgroundTile": -1 if background is None else background,
    }


def write_whole(path, text):
    directory = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(dir=directory, prefix=".first-frame-")
    # As an ordinary new file would be, not mkstemp's owner only.
    umask = os.umask(0)
    os.umask(umask)
    os.fchmod(handle, 0o666 & ~umask)
    try:
        with os.fdopen(handle, "w", encoding="utf-8") as out:
            out.write(text)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--picture", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--shell", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    with open(args.script, encoding="utf-8") as f:
        script = f.read().replace("@FRAME@", json.dumps(frame_object(args.picture), separators=(",", ":")))
    with open(args.shell, encoding="utf-8") as f:
        shell = f.read()
    if shell.count("@TORVELD_FIRST_FRAME@") != 1:
        sys.exit("first_frame.py: %s has no single @TORVELD_FIRST_FRAME@ to replace" % args.shell)
    write_whole(args.out, shell.replace("@TORVELD_FIRST_FRAME@", "<script>\n" + script + "</script>"))


if __name__ == "__main__":
    main()
