"""The show in headless Chromium, against the native show.

At the start of each pause and at the end the page's canvas must equal, pixel
for pixel, the PNG files that the native headless show records at the same
points; keys typed into the page end the pauses, and a key held down on
"Run again" starts the show once; the canvas takes the room beside the
controls at 4:3; the site asks for its files at once; the page's picture of
the program's first frame, drawn before the program has loaded, is the
program's own first frame, placed as the program places it; a site without fmkit.sc1 shows the failure report and its
prompt; the single-file page runs from file://.

    web_show_test.py --torveld=build/bin/torveld --site=build-web/site \
        --single=build-web/torveld.html --missing-sc1=build-web/tests/backends/web/missing-sc1
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import random
import time
import unittest

from PIL import Image, ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, run_tests_serving  # noqa: E402

PAUSES = 14
ARGS = None

# The page's state, as window.torveld tells it.
WAITING_IN = "(window.torveld && torveld.waiting && torveld.pause === %d)"
ENDED = "(window.torveld && torveld.ended)"


def record_native(torveld, directory, into):
    """Runs the native headless show in `directory` with --record; gives its
    standard output."""
    result = subprocess.run([torveld, "--display=headless", "--record=" + str(into)], cwd=directory,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    return result.returncode, result.stdout


def png_rgb(path):
    with Image.open(path) as image:
        return image.width, image.height, image.convert("RGB").tobytes()


def rgb_of(rgba):
    return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)


class WebShowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = pathlib.Path(tempfile.mkdtemp(prefix="torveld-web-test-"))
        cls.recording = cls.scratch / "recording"
        torveld = pathlib.Path(ARGS.torveld).resolve()
        status, _ = record_native(str(torveld), torveld.parent, cls.recording)
        assert status == 0, "the native show failed with status %d" % status
        cls.browser = Browser()
        cls.browser.before_every_page("window.torveldKeepPictures = true;")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def assert_canvas_is(self, png_name, canvas=None):
        width, height, rgba = canvas or self.browser.canvas()
        expected_width, expected_height, expected = png_rgb(self.recording / png_name)
        self.assertEqual((width, height), (expected_width, expected_height), png_name)
        actual = rgb_of(rgba)
        if actual != expected:
            wrong = sum(1 for i in range(0, len(expected), 3) if actual[i:i + 3] != expected[i:i + 3])
            self.fail("%s: %d of %d pixels differ" % (png_name, wrong, width * height))

    def both_blink_phases(self, within_s=8.0):
        """The distinct pictures the canvas shows over a while. A reading of
        the whole canvas takes a while itself, so the readings are spaced
        unevenly: spaced evenly, they could fall in step with the blinking
        and see one phase only."""
        seen = []
        deadline = time.monotonic() + within_s
        spacing = random.Random(7)
        while time.monotonic() < deadline and len(seen) < 2:
            picture = self.browser.canvas()
            if picture not in seen:
                seen.append(picture)
            time.sleep(spacing.uniform(0.01, 0.15))
        return seen

    def run_through(self, url, until=ENDED):
        """Loads the page and ends every pause with a key as soon as it waits
        (a key that comes after a short pause ended by itself ends the next
        one), until the expression holds."""
        browser = self.browser
        browser.navigate(url)
        pressed = 0
        deadline = time.monotonic() + 60
        while not browser.evaluate("(() => { try { return %s; } catch (e) { return false; } })()" % until):
            self.assertLess(time.monotonic(), deadline, "the show did not get to " + until)
            waiting = browser.evaluate("window.torveld && torveld.waiting && torveld.pause")
            if waiting and waiting > pressed:
                browser.press_space()
                pressed = waiting
            time.sleep(0.005)

    def pause_picture(self, number):
        return self.browser.canvas("torveld.pauses[%d].picture" % (number - 1))

    def test_every_pause_and_the_end_match_the_native_show(self):
        started = time.monotonic()
        self.run_through(ARGS.site_url + "index.html")
        browser = self.browser
        self.assertEqual(browser.evaluate("torveld.status"), 0)
        self.assertEqual(browser.evaluate("torveld.pauses.length"), PAUSES)
        for number in range(1, PAUSES + 1):
            self.assert_canvas_is("pause-%02d.png" % number, self.pause_picture(number))
        self.assert_canvas_is("final.png", browser.canvas("torveld.finalScreen"))
        # At the end: the cleared text screen, and the button to run it again.
        width, height, rgba = browser.canvas()
        self.assertEqual((width, height), (720, 400))
        self.assertEqual(rgb_of(rgba), bytes(720 * 400 * 3))
        self.assertFalse(browser.evaluate("document.getElementById('again').hidden"))
        self.assertEqual(browser.evaluate("document.title"), "torveld")
        # The keys ended the pauses: the show without them lasts 115 s.
        self.assertLess(time.monotonic() - started, 60)

    def test_the_notice_page_blinks(self):
        browser = self.browser
        browser.navigate(ARGS.site_url + "index.html")
        browser.wait_for(WAITING_IN % 1)
        phases = self.both_blink_phases()
        self.assertEqual(len(phases), 2, "the notice page does not blink")
        recorded = png_rgb(self.recording / "pause-01.png")[2]
        visible = [p for p in phases if rgb_of(p[2]) == recorded]
        self.assertEqual(len(visible), 1, "neither blink phase is the recorded notice page")
        # Only the blinking words change: the glyph pixels of "BONUS!" and
        # "DOUBLE BONUS!" in columns 11 to 23 of text rows 19 and 20.
        a, b = (Image.frombytes("RGBA", (p[0], p[1]), p[2]) for p in phases)
        self.assertEqual(ImageChops.difference(a.convert("RGB"), b.convert("RGB")).getbbox(), (90, 290, 204, 316))

    def test_run_again_starts_the_show_over(self):
        browser = self.browser
        self.run_through(ARGS.site_url + "index.html")
        browser.evaluate("document.getElementById('again').click()")
        browser.wait_for(WAITING_IN % 1)
        self.assertEqual(browser.evaluate("torveld.runs"), 2)
        self.assertTrue(browser.evaluate("document.getElementById('again').hidden"))

    def test_holding_enter_on_run_again_starts_the_show_once(self):
        browser = self.browser
        self.run_through(ARGS.site_url + "index.html")
        self.assertEqual(browser.evaluate("document.activeElement.id"), "again")
        # Enter held down on the button: one press, then the keyboard's
        # auto-repeat, which is no new press, neither on the button nor in
        # the show that the press started.
        browser.key_down("Enter", "Enter", 13, text="\r")
        browser.wait_for(WAITING_IN % 1, timeout_s=10)
        for _ in range(20):
            browser.key_down("Enter", "Enter", 13, text="\r", auto_repeat=True)
        browser.key_up("Enter", "Enter", 13)
        seen = browser.evaluate("[torveld.runs, torveld.pause, torveld.waiting, torveld.ended]")
        self.assertEqual(seen, [2, 1, True, False], "[runs, pause, waiting, ended] after holding Enter")
        # Let go and pressed again, it is a key to the show.
        browser.press_key("Enter", "Enter", 13, text="\r")
        browser.wait_for("torveld.pause >= 2", timeout_s=10)

    def test_keys_typed_ahead_end_one_pause_each(self):
        browser = self.browser
        browser.navigate(ARGS.site_url + "index.html")
        browser.wait_for(WAITING_IN % 1)
        for _ in range(3):
            browser.press_key("Enter", "Enter", 13, text="\r")
        # The first key ends the notice pause; the two left end pauses 2 and 3
        # at once, and pause 4 waits its second.
        browser.wait_for("torveld.pause === 5", timeout_s=10)
        lengths_ms = browser.evaluate("torveld.pauses.slice(1, 4).map(p => p.endedMs - p.beganMs)")
        # Well short of their second: ended by the waiting keys, not by time.
        self.assertLess(lengths_ms[0], 500)
        self.assertLess(lengths_ms[1], 500)
        self.assertGreaterEqual(lengths_ms[2], 990)

    def test_browser_keys_stay_the_browsers(self):
        browser = self.browser
        browser.navigate(ARGS.site_url + "index.html")
        browser.wait_for(WAITING_IN % 1)
        browser.press_key("F12", "F12", 123)
        browser.press_key("Shift", "ShiftLeft", 16, modifiers=8)
        time.sleep(0.3)
        self.assertTrue(browser.evaluate(WAITING_IN % 1), "a browser key or a lone Shift ended the pause")
        browser.press_key("F1", "F1", 112)
        browser.wait_for("torveld.pause >= 2", timeout_s=5)

    def fitted(self, cases):
        """For each window size (width, height, device pixels per CSS
        pixel): the canvas's CSS size and the room it has, and the native
        size of the canvas."""
        browser = self.browser
        size = "(() => { const c = document.getElementById('screen').getBoundingClientRect();" \
               " const s = document.getElementById('stage').getBoundingClientRect();" \
               " return [c.width, c.height, s.width, s.height, innerWidth, innerHeight]; })()"
        sizes = []
        try:
            for width, height, ratio in cases:
                browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                             deviceScaleFactor=ratio, mobile=False)
                browser.wait_for("innerWidth === %d && innerHeight === %d" % (width, height))
                time.sleep(0.1)
                sizes.append(tuple(browser.evaluate(size)))
        finally:
            browser.call("Emulation.clearDeviceMetricsOverride")
        return sizes

    def assert_takes_its_room_at_4_3(self, fitted):
        for width, height, room_width, room_height, window_width, window_height in fitted:
            what = "a %g x %g canvas in a %g x %g room of a %d x %d window" % (
                width, height, room_width, room_height, window_width, window_height)
            self.assertAlmostEqual(width * 3, height * 4, delta=4, msg=what)
            self.assertTrue(width <= room_width + 0.5 and height <= room_height + 0.5, what)
            self.assertTrue(abs(width - room_width) < 1 or abs(height - room_height) < 1, what)

    def test_the_canvas_takes_the_room_beside_the_controls_at_4_3(self):
        browser = self.browser
        browser.navigate(ARGS.site_url + "index.html")
        browser.wait_for(WAITING_IN % 1)
        self.assertEqual(browser.evaluate("document.activeElement.id"), "screen", "no keyboard focus on load")
        # As large as the room holds at 4:3, whole number of device pixels
        # per picture row or not.
        windows = [(1024, 768, 1), (1920, 1080, 1), (800, 600, 2), (500, 300, 1), (600, 1000, 1)]
        self.assert_takes_its_room_at_4_3(self.fitted(windows))
        # Alt+Enter and the full screen control toggle full screen, and are
        # no keys to the show.
        browser.press_key("Enter", "Enter", 13, text="\r", modifiers=1)
        browser.wait_for("document.fullscreenElement !== null", timeout_s=5)
        browser.wait_for("document.getElementById('full-screen').textContent === 'Leave full screen'", timeout_s=5)
        button = browser.evaluate("(() => { const r = document.getElementById('full-screen').getBoundingClientRect();"
                                  " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            browser.call("Input.dispatchMouseEvent", type=kind, x=button[0], y=button[1], button="left",
                         clickCount=1)
        browser.wait_for("document.fullscreenElement === null", timeout_s=5)
        self.assertTrue(browser.evaluate(WAITING_IN % 1))
        # A click on the picture is a key.
        for kind in ("mousePressed", "mouseReleased"):
            browser.call("Input.dispatchMouseEvent", type=kind, x=300, y=200, button="left", clickCount=1)
        browser.wait_for("torveld.pause >= 2")
        # The map's 480 rows.
        self.assert_takes_its_room_at_4_3(self.fitted([(1024, 768, 1), (1920, 1080, 1)]))

    def test_a_missing_screenshot_file_shows_the_report_and_waits_for_a_key(self):
        # The native report, with standard output a pipe.
        directory = self.scratch / "without-sc1"
        directory.mkdir()
        native = pathlib.Path(ARGS.torveld).resolve()
        # A copy of the program alone, with no data folder beside it, finds
        # only the screenshot files of the folder it runs in.
        alone = self.scratch / "alone" / "bin" / "torveld"
        alone.parent.mkdir(parents=True)
        shutil.copy(native, alone)
        shutil.copy(native.parent.parent / "share" / "torveld" / "fmkit.sc2", directory)
        status, report = record_native(str(alone), directory, directory / "rec")
        self.assertEqual(status, 255)
        report_line = report.decode("ascii").strip()
        self.assertRegex(report_line, r"^File not found in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}$")

        browser = self.browser
        # The prompt waits without limit for a key.
        self.run_through(ARGS.missing_url + "index.html", until="(window.torveld && torveld.keyWait)")
        time.sleep(0.3)
        width, height, rgba = browser.canvas()
        self.assertEqual((width, height), (640, 350))
        rows_with_text = sorted({i // 4 // width // 14 + 1 for i in range(0, len(rgba), 4) if rgba[i:i + 3] != b"\0\0\0"})
        # Row 1 blank, the report on row 2, a blank row, the prompt on row 4.
        self.assertEqual(rows_with_text, [2, 4])
        self.assertFalse(browser.evaluate(ENDED))
        browser.press_space()
        browser.wait_for(ENDED)
        self.assertEqual(browser.evaluate("torveld.status"), 255)
        errors = [text for kind, text in browser.console if kind == "error"]
        self.assertIn(report_line, errors)

    def test_the_site_asks_for_its_files_at_once_and_for_each_once(self):
        browser = self.browser
        browser.navigate(ARGS.site_url + "index.html")
        browser.wait_for(WAITING_IN % 1)
        fetched = browser.evaluate("performance.getEntriesByType('resource')"
                                   ".map(e => [e.name.split('/').pop(), e.initiatorType])")
        # Asked for by the page's head as it is read (the preload links), not
        # by the script once it has run; and the script's own requests took
        # those answers: no file twice.
        self.assertEqual(sorted(fetched), [["index.data", "link"], ["index.js", "link"], ["index.wasm", "link"]])

    def recorded_lengths_s(self):
        """Each pause's length as the native recording's frames.txt gives it."""
        lines = (self.recording / "frames.txt").read_text().splitlines()
        return [float(line.split()[1]) for line in lines if line.startswith("duration ")]

    def test_a_hidden_page_keeps_its_pauses_lengths(self):
        """Hidden (its window minimized), the page has its timers throttled by
        the browser to once a second: the pauses after the notice page must
        still last what they last in the native show, 0.5 s as 0.5 s."""
        browser = self.browser
        recorded = self.recorded_lengths_s()
        last = 10  # pauses 2 to 10: 1, 1, 1, 1, 1, 3, 1, 0.5 and 0.5 s
        window = browser.call("Browser.getWindowForTarget")["windowId"]
        pages = [("site", ARGS.site_url + "index.html"), ("single_file", pathlib.Path(ARGS.single).resolve().as_uri())]
        for name, url in pages:
            with self.subTest(page=name):
                browser.navigate(url)
                browser.wait_for(WAITING_IN % 1)
                try:
                    browser.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "minimized"},
                                 session=None)
                    browser.wait_for("document.visibilityState === 'hidden'", timeout_s=10)
                    browser.press_space()
                    browser.wait_for("torveld.pause > %d" % last, timeout_s=60)
                finally:
                    browser.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "normal"},
                                 session=None)
                lengths_ms = browser.evaluate(
                    "torveld.pauses.slice(1, %d).map(p => p.endedMs - p.beganMs)" % last)
                for number, length_ms in enumerate(lengths_ms, start=2):
                    expected_ms = recorded[number - 1] * 1000
                    # A timer comes a little late on a busy machine; a
                    # throttled one waits for the browser's next whole
                    # second, 500 ms late and more for every pause begun at
                    # such a wake-up. A pause is timed by the clock's
                    # hundredths, and its beginning told to the page as the
                    # page gets to it: it may seem up to 15 ms short.
                    self.assertGreaterEqual(length_ms, expected_ms - 15,
                                            "pause %d: %.1f ms for %.0f ms" % (number, length_ms, expected_ms))
                    self.assertLess(length_ms, expected_ms + 400,
                                    "pause %d: %.0f ms for %.0f ms; all: %s" % (number, length_ms, expected_ms,
                                                                               lengths_ms))

    def test_the_first_frame_drawn_before_the_program_is_the_programs_own(self):
        """The page puts its picture of the program's first frame on the
        canvas before the program has loaded: the same pixels as the
        program's own first frame and the native show's first pause, placed
        where the program then places it, for windows of several sizes and
        pixel ratios, on the site and on the single-file page."""
        browser = self.browser
        pages = [("site", ARGS.site_url + "index.html"), ("single_file", pathlib.Path(ARGS.single).resolve().as_uri())]
        windows = [(1024, 768, 1), (800, 600, 2), (500, 300, 1), (600, 1000, 1), (1366, 768, 1.5)]
        for name, url in pages:
            for width, height, ratio in windows:
                with self.subTest(page=name, window="%dx%d@%g" % (width, height, ratio)):
                    browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                                 deviceScaleFactor=ratio, mobile=False)
                    try:
                        browser.navigate(url)
                        browser.wait_for(WAITING_IN % 1)
                        seen = browser.evaluate(
                            "[torveldStandIn.shownMs, torveld.firstFrameMs, torveld.programFirstFrameMs,"
                            " torveldStandIn.placed, (c => [c.style.width, c.style.height])(document.getElementById('screen'))]")
                        stand_in_ms, first_ms, program_ms, placed, program_placed = seen
                        self.assertEqual(first_ms, stand_in_ms)
                        self.assertLess(stand_in_ms, program_ms, "the picture came after the program's frame")
                        self.assertEqual(placed, program_placed, "placed, then placed by the program")
                        if (width, height) == (1024, 768):
                            self.assert_canvas_is("pause-01.png", browser.canvas("torveldStandIn.picture"))
                            self.assert_canvas_is("pause-01.png", browser.canvas("torveld.firstPicture"))
                    finally:
                        browser.call("Emulation.clearDeviceMetricsOverride")

    def test_the_single_file_page_runs_from_file_urls(self):
        browser = self.browser
        self.run_through(pathlib.Path(ARGS.single).resolve().as_uri())
        self.assertEqual(browser.evaluate("torveld.status"), 0)
        for number in (1, 7, 14):
            self.assert_canvas_is("pause-%02d.png" % number, self.pause_picture(number))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--torveld", required=True, help="the native program")
    parser.add_argument("--site", required=True)
    parser.add_argument("--single", required=True)
    parser.add_argument("--missing-sc1", required=True, help="a site built without fmkit.sc1")
    ARGS, rest = parser.parse_known_args()
    run_tests_serving(ARGS, rest, {"site_url": ARGS.site, "missing_url": ARGS.missing_sc1})


if __name__ == "__main__":
    main()
