"""The page's picture of the program's first frame (first_frame.py and
stand_in.js), for pictures unlike the notice page: each is put into a page
by first_frame.py, drawn by stand_in.js in headless Chromium, and read back
from the canvas, which must equal the PNG pixel for pixel; and the pictures
first_frame.py refuses, with a message and a failing status.

    first_frame_test.py --source=src/backends/web
"""

import argparse
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

ARGS = None

# The least page the script needs: the room, the canvas and the program's
# template, which it starts (here a script that tells when it ran, and
# whether the browser had had a frame since the picture was drawn).
SHELL = """<!doctype html>
<html><head><meta charset="utf-8"><title>first frame</title>
<style>html, body { margin: 0; height: 100%; } #stage { width: 100%; height: 100%; }</style></head>
<body><div id="stage"><canvas id="screen" width="720" height="400"></canvas></div>
<template id="program"><script>
window.program = { startedMs: performance.now(), afterFrame: window.frameSeen === true };
</script></template>
<script>requestAnimationFrame(function () { window.frameSeen = true; });</script>
@TORVELD_FIRST_FRAME@
</body></html>
"""

# Sixteen colours, as a palette of the show's kind.
COLOURS = [(r * 85 % 256, g * 170 % 256, b * 255) for r in range(4) for g in range(2) for b in range(2)]


def tiled_picture(width, height, tile_width, tile_height, seed, plain_share):
    """A picture of tiles of at most two colours each: a share of them of one
    colour (the first), the rest random pixels of two random colours."""
    chance = random.Random(seed)
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for top in range(0, height, tile_height):
        for left in range(0, width, tile_width):
            if chance.random() < plain_share:
                pair = (COLOURS[1], COLOURS[1])
            else:
                pair = tuple(chance.sample(COLOURS, 2))
            for y in range(tile_height):
                for x in range(tile_width):
                    pixels[left + x, top + y] = pair[chance.getrandbits(1)]
    return image


def write_pieces(image, scratch):
    """The picture as a PNG and the shell beside it; their paths."""
    picture = scratch / "picture.png"
    image.save(picture)
    shell = scratch / "shell.html"
    shell.write_text(SHELL)
    return picture, shell


def first_frame(picture, shell, out):
    source = pathlib.Path(ARGS.source)
    return subprocess.run(
        [sys.executable, str(source / "first_frame.py"), "--picture=" + str(picture),
         "--script=" + str(source / "stand_in.js"), "--shell=" + str(shell), "--out=" + str(out)],
        capture_output=True, text=True, timeout=120)


class FirstFrameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        cls.browser.before_every_page("window.torveldKeepPictures = true;")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def setUp(self):
        self.scratch = pathlib.Path(tempfile.mkdtemp(prefix="torveld-first-frame-"))
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def test_pictures_are_drawn_exactly(self):
        cases = [
            # More than 256 distinct tiles: the map takes two bytes a tile.
            ("graphics_mode_many_tiles", tiled_picture(640, 480, 8, 16, 1, 0.3)),
            # No tile of one colour: every tile is drawn over the first pixel's colour.
            ("no_tile_of_one_colour", tiled_picture(640, 350, 8, 14, 2, 0.0)),
            # Tiles of 9 x 14 pixels, 126 of them, which no whole number of bytes holds.
            ("tiles_of_no_whole_bytes", tiled_picture(720, 350, 9, 14, 3, 0.6)),
            # One colour throughout.
            ("one_colour", Image.new("RGB", (720, 400), COLOURS[5])),
        ]
        for name, image in cases:
            with self.subTest(picture=name):
                picture, shell = write_pieces(image, self.scratch)
                page = self.scratch / (name + ".html")
                made = first_frame(picture, shell, page)
                self.assertEqual(made.returncode, 0, made.stderr)
                self.browser.navigate(page.as_uri())
                self.browser.wait_for("window.torveldStandIn && torveldStandIn.picture")
                self.browser.wait_for("window.program")
                started = self.browser.evaluate("[program.afterFrame, program.startedMs > torveldStandIn.shownMs]")
                self.assertEqual(started, [True, True], "[after a frame, after the picture]")
                width, height, rgba = self.browser.canvas("torveldStandIn.picture")
                self.assertEqual((width, height), image.size)
                drawn = Image.frombytes("RGBA", (width, height), rgba).convert("RGB")
                wrong = sum(1 for a, b in zip(drawn.getdata(), image.getdata()) if a != b)
                self.assertEqual(wrong, 0, "%s: %d of %d pixels differ" % (name, wrong, width * height))

    def test_pictures_it_cannot_hold_are_refused(self):
        seventeen = Image.new("RGB", (720, 400))
        for x in range(17):
            seventeen.putpixel((x, 0), (x * 15, 0, 0))
        # Three colours in every tile of every size tried.
        three = Image.new("RGB", (720, 400))
        for y in range(400):
            for x in range(720):
                three.putpixel((x, y), COLOURS[(x + y) % 3])
        cases = [
            ("seventeen_colours", seventeen, "17 colours"),
            ("three_colours_in_a_tile", three, "cannot be cut into tiles of at most two colours"),
            ("no_tile_size_divides", Image.new("RGB", (721, 401)), "cannot be cut into tiles"),
        ]
        for name, image, said in cases:
            with self.subTest(picture=name):
                picture, shell = write_pieces(image, self.scratch)
                out = self.scratch / "page.html"
                made = first_frame(picture, shell, out)
                self.assertNotEqual(made.returncode, 0)
                self.assertIn(said, made.stderr)
                self.assertFalse(out.exists(), "a page was written all the same")

    def test_a_picture_that_cannot_be_drawn_still_starts_the_program(self):
        picture, shell = write_pieces(Image.new("RGB", (720, 400)), self.scratch)
        # No room to place it in: drawing it fails.
        shell.write_text(SHELL.replace('id="stage"', 'id="elsewhere"'))
        page = self.scratch / "page.html"
        made = first_frame(picture, shell, page)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.browser.navigate(page.as_uri())
        self.browser.wait_for("window.program", timeout_s=10)
        self.assertIsNone(self.browser.evaluate("window.torveldStandIn || null"))
        errors = [text for kind, text in self.browser.console if kind == "error"]
        self.assertTrue(any("the first frame could not be drawn" in text for text in errors), errors)

    def test_a_hidden_page_starts_the_program_without_a_frame(self):
        """A page opened hidden (its window minimized) paints nothing and
        has no frames: the program starts all the same."""
        picture, shell = write_pieces(Image.new("RGB", (720, 400), COLOURS[3]), self.scratch)
        page = self.scratch / "page.html"
        made = first_frame(picture, shell, page)
        self.assertEqual(made.returncode, 0, made.stderr)
        browser = self.browser
        window = browser.call("Browser.getWindowForTarget")["windowId"]
        browser.navigate("about:blank")
        try:
            browser.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "minimized"},
                         session=None)
            browser.wait_for("document.visibilityState === 'hidden'", timeout_s=10)
            browser.navigate(page.as_uri())
            browser.wait_for("window.program", timeout_s=10)
            self.assertEqual(browser.evaluate("[document.hidden, program.afterFrame]"), [True, False])
        finally:
            browser.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "normal"},
                         session=None)

    def test_a_shell_without_its_place_is_refused(self):
        picture, shell = write_pieces(Image.new("RGB", (720, 400)), self.scratch)
        shell.write_text(SHELL.replace("@TORVELD_FIRST_FRAME@", ""))
        out = self.scratch / "page.html"
        made = first_frame(picture, shell, out)
        self.assertNotEqual(made.returncode, 0)
        self.assertIn("@TORVELD_FIRST_FRAME@", made.stderr)
        self.assertFalse(out.exists())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="the web back end's source folder")
    ARGS, rest = parser.parse_known_args()
    program = unittest.main(module="__main__", argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    sys.exit(0 if program.result.wasSuccessful() and program.result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
