#!/usr/bin/env python3
"""Decodes the picture a terminal tool drew, a sixel or a kitty graphics
transmission (direct RGB, RGBA or PNG), and compares it with a PNG: prints
the picture's size, how many of its pixels differ from the PNG's by more
than 2 in a channel (sixel colours are in per cent, so a channel may be off
by up to 1.3 of 255), and the largest difference in a channel. A picture of
another size than the PNG's differs in every pixel.

    decode_terminal_picture.py OUTPUT EXPECTED.png
"""
import base64, re, sys, zlib
from PIL import Image
import io


def sixel(data):
    body = data[data.index(b"q") + 1:]
    colours, pixels, x, y, width, height, current = {}, {}, 0, 0, 0, 0, (0, 0, 0)
    raster = re.match(rb'"(\d+);(\d+);(\d+);(\d+)', body)
    if raster:
        width, height = int(raster.group(3)), int(raster.group(4))
        body = body[raster.end():]
    i = 0
    while i < len(body):
        c = body[i]
        if c == ord("#"):
            m = re.match(rb"#(\d+)(?:;(\d+);(\d+);(\d+);(\d+))?", body[i:])
            n = int(m.group(1))
            if m.group(2):
                if m.group(2) != b"2":
                    raise SystemExit("only RGB sixel colours are read")
                colours[n] = tuple(round(int(m.group(k)) * 255 / 100) for k in (3, 4, 5))
            current = colours[n]
            i += m.end()
            continue
        count = 1
        if c == ord("!"):
            m = re.match(rb"!(\d+)", body[i:])
            count = int(m.group(1))
            i += m.end()
            c = body[i]
        if c == ord("$"):
            x = 0
        elif c == ord("-"):
            x, y = 0, y + 6
        elif 63 <= c <= 126:
            bits = c - 63
            for _ in range(count):
                for b in range(6):
                    if bits >> b & 1:
                        pixels[(x, y + b)] = current
                x += 1
        i += 1
    if not raster:
        width = max(p[0] for p in pixels) + 1
        height = max(p[1] for p in pixels) + 1
    return width, height, lambda px, py: pixels.get((px, py), (0, 0, 0))


def kitty(data):
    chunks = re.findall(rb"\x1b_G([^;\x1b]*)(?:;([^\x1b]*))?\x1b\\", data)
    keys = dict(kv.split(b"=", 1) for kv in chunks[0][0].split(b","))
    payload = b"".join(base64.b64decode(c[1]) for c in chunks)
    if keys.get(b"o") == b"z":
        payload = zlib.decompress(payload)
    f = int(keys.get(b"f", b"32"))
    if f == 100:
        image = Image.open(io.BytesIO(payload)).convert("RGB")
        return image.width, image.height, lambda px, py: image.getpixel((px, py))
    width, height, step = int(keys[b"s"]), int(keys[b"v"]), f // 8
    return width, height, lambda px, py: tuple(payload[(py * width + px) * step:(py * width + px) * step + 3])


def main():
    data = open(sys.argv[1], "rb").read()
    expected = Image.open(sys.argv[2]).convert("RGB")
    width, height, pixel = kitty(data) if b"\x1b_G" in data else sixel(data)
    differ, largest = width * height, 255
    if (width, height) == expected.size:
        differ, largest = 0, 0
        for py in range(height):
            for px in range(width):
                got, want = pixel(px, py), expected.getpixel((px, py))
                off = max(abs(a - b) for a, b in zip(got, want))
                largest = max(largest, off)
                differ += off > 2
    print(width, height, differ, largest)


main()
