"""The web page on a phone, in headless Chromium with a phone's metrics and
touch events: a tap ends one pause, as a key does; the canvas takes the
room the page has at 4:3, upright and on its side, with the hint beside it
and nothing to scroll; a double tap is two taps and no zoom. A tap is one
finger's, a click the main button's: a second finger, a right or a middle
click press nothing.

    web_phone_test.py --site=build-web/site
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import BrowserTestCase, run_tests_serving  # noqa: E402

ARGS = None
WAITING_IN = "(window.torveld && torveld.waiting && torveld.pause === %d)"

UPRIGHT = (390, 844, 3)
ON_ITS_SIDE = (844, 390, 3)

# Where everything is, in CSS pixels, and whether the page scrolls or zooms.
LAYOUT = """(() => {
    const box = id => { const r = document.getElementById(id).getBoundingClientRect();
                        return [r.left, r.top, r.width, r.height]; };
    const hint = document.getElementById('hint');
    return {
        viewport: [innerWidth, innerHeight],
        canvas: box('screen'), stage: box('stage'), hint: box('hint'),
        hintShown: !hint.hidden && hint.offsetParent !== null, hintText: hint.textContent,
        scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
        zoom: visualViewport.scale, touchAction: getComputedStyle(document.body).touchAction,
    };
})()"""


class PhoneTest(BrowserTestCase):

    def as_phone(self, metrics):
        width, height, ratio = metrics
        upright = height > width
        self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                          mobile=True, screenOrientation={"type": "portraitPrimary" if upright else
                                                          "landscapePrimary", "angle": 0 if upright else 90})
        self.browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def load(self):
        browser = self.browser
        browser.navigate(ARGS.site_url + "index.html")
        browser.wait_for(WAITING_IN % 1)

    def assert_fits(self, layout, what):
        width, height = layout["viewport"]
        left, top, w, h = layout["canvas"]
        # 4:3 to within the rounding of a device pixel.
        self.assertAlmostEqual(w * 3, h * 4, delta=4, msg="%s: the canvas is %g x %g" % (what, w, h))
        self.assertTrue(left >= 0 and top >= 0 and left + w <= width + 0.5 and top + h <= height + 0.5,
                        "%s: the canvas %s leaves the viewport %s" % (what, layout["canvas"], layout["viewport"]))
        # As large as fits: it meets the edges of its room in one direction.
        stage_width, stage_height = layout["stage"][2], layout["stage"][3]
        self.assertTrue(abs(w - stage_width) < 1 or abs(h - stage_height) < 1,
                        "%s: the canvas %g x %g does not fill its room %g x %g" % (what, w, h, stage_width,
                                                                                   stage_height))
        self.assertTrue(layout["hintShown"], what + ": no hint")
        self.assertEqual(layout["hintText"], "Press a key or tap to go on")
        hint_left, hint_top, hint_width, hint_height = layout["hint"]
        self.assertTrue(hint_left >= 0 and hint_top >= 0 and hint_left + hint_width <= width + 0.5 and
                        hint_top + hint_height <= height + 0.5, what + ": the hint is off the screen")
        self.assertLessEqual(layout["scroll"], [width, height], what + ": the page scrolls")
        self.assertEqual(layout["zoom"], 1)

    def layout_after_turn(self, metrics, was):
        """The layout once the page has followed a turn of the phone."""
        self.as_phone(metrics)
        self.browser.wait_for("innerWidth === %d && innerHeight === %d" % metrics[:2], timeout_s=10)
        self.browser.wait_for("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                              " return r.width !== %r; })()" % was["canvas"][2], timeout_s=10)
        return self.browser.evaluate(LAYOUT)

    def test_the_canvas_takes_the_room_at_4_3_upright_and_on_its_side(self):
        browser = self.browser
        self.as_phone(UPRIGHT)
        self.load()
        upright = browser.evaluate(LAYOUT)
        self.assert_fits(upright, "the notice page upright")
        # Upright, the width decides: the canvas is as wide as the phone.
        self.assertAlmostEqual(upright["canvas"][2], UPRIGHT[0], delta=0.5)
        self.assertEqual(upright["touchAction"], "manipulation", "a double tap would zoom")
        side = self.layout_after_turn(ON_ITS_SIDE, upright)
        self.assert_fits(side, "the notice page on its side")
        # On its side, the height decides, the controls beside the canvas.
        self.assertAlmostEqual(side["canvas"][3], ON_ITS_SIDE[1], delta=0.5)
        # The map's 480 rows the same way.
        browser.tap(side["canvas"][0] + 10, side["canvas"][1] + 10)
        browser.wait_for(WAITING_IN % 2, timeout_s=10)
        self.assert_fits(browser.evaluate(LAYOUT), "the map on its side")
        map_upright = self.layout_after_turn(UPRIGHT, browser.evaluate(LAYOUT))
        self.assert_fits(map_upright, "the map upright")

    def pause_lengths_ms(self):
        """How long each pause lasted, or None while it lasts."""
        return self.browser.evaluate("torveld.pauses.map(p => p.endedMs === null ? null : p.endedMs - p.beganMs)")

    def test_one_tap_ends_one_pause_and_a_double_tap_two(self):
        # Virtual time would hold the pauses, but touch events wait for frames
        # it never gives: the pauses ended by taps are told from those that
        # ended by themselves by their lengths, as a key's are.
        browser = self.browser
        self.as_phone(UPRIGHT)
        self.load()
        left, top, width, height = browser.evaluate(LAYOUT)["canvas"]
        middle = (left + width / 2, top + height / 2)
        browser.tap(*middle)
        browser.wait_for("torveld.pause >= 2", timeout_s=10)
        lengths = self.pause_lengths_ms()
        self.assertLess(lengths[0], 60000, "the tap did not end the notice pause")
        # The one tap ended no more: pause 2 lasts its second, if it has ended.
        self.assertTrue(lengths[1] is None or lengths[1] >= 990, lengths)
        # Two taps in quick succession on the map's first comment: two pauses
        # end, and the page does not zoom.
        browser.wait_for(WAITING_IN % 3, timeout_s=10)
        browser.tap(*middle)
        browser.tap(*middle)
        browser.wait_for("torveld.pause >= 5", timeout_s=10)
        lengths = self.pause_lengths_ms()
        self.assertLess(lengths[2], 990, lengths)
        self.assertLess(lengths[3], 990, lengths)
        self.assertTrue(lengths[4] is None or lengths[4] >= 990, lengths)
        layout = browser.evaluate(LAYOUT)
        self.assertEqual(layout["zoom"], 1)
        # The hint under the canvas is part of the page: a tap on it is a key too.
        browser.wait_for(WAITING_IN % 6, timeout_s=10)
        hint_left, hint_top, hint_width, hint_height = layout["hint"]
        browser.tap(hint_left + hint_width / 2, hint_top + hint_height / 2)
        browser.wait_for("torveld.pause >= 7", timeout_s=10)
        self.assertLess(self.pause_lengths_ms()[5], 990)

    def presses_of(self, gesture):
        """How many key presses the gesture queues: it is followed by a
        press of the space bar, and once that is counted, so is everything
        before it."""
        browser = self.browser
        before = browser.evaluate("torveld.presses")
        gesture()
        browser.press_space()
        browser.wait_for("torveld.presses > %d" % before, timeout_s=10)
        return browser.evaluate("torveld.presses") - before - 1

    def test_a_tap_is_one_fingers_and_a_second_finger_presses_nothing(self):
        browser = self.browser
        self.as_phone(UPRIGHT)
        self.load()
        left, top, width, height = browser.evaluate(LAYOUT)["canvas"]
        x, y = left + width / 2, top + height / 2
        first, second = {"x": x, "y": y, "id": 0}, {"x": x + 40, "y": y + 40, "id": 1}

        def touches(*steps):
            def gesture():
                for kind, points in steps:
                    browser.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)
            return gesture

        cases = [
            ("one finger", touches(("touchStart", [first]), ("touchEnd", [])), 1),
            ("two fingers at once", touches(("touchStart", [first, second]), ("touchEnd", [])), 1),
            ("a second finger while the first is down",
             touches(("touchStart", [first]), ("touchStart", [first, second]), ("touchEnd", [first]),
                     ("touchEnd", [])), 1),
            ("a second finger going down and up twice while the first is down",
             touches(("touchStart", [first]), ("touchStart", [first, second]), ("touchEnd", [first]),
                     ("touchStart", [first, second]), ("touchEnd", [first]), ("touchEnd", [])), 1),
        ]
        for name, gesture, presses in cases:
            with self.subTest(name):
                self.assertEqual(self.presses_of(gesture), presses)

    def test_a_click_is_the_main_buttons_and_the_others_press_nothing(self):
        browser = self.browser
        self.load()
        left, top, width, height = browser.evaluate(LAYOUT)["canvas"]
        x, y = left + width / 2, top + height / 2

        def click(button, buttons):
            def gesture():
                browser.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button=button,
                             buttons=buttons, clickCount=1)
                browser.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button=button,
                             buttons=0, clickCount=1)
            return gesture

        for name, gesture, presses in [("the main button", click("left", 1), 1),
                                       ("the right button", click("right", 2), 0),
                                       ("the middle button", click("middle", 4), 0)]:
            with self.subTest(name):
                self.assertEqual(self.presses_of(gesture), presses)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    ARGS, rest = parser.parse_known_args()
    run_tests_serving(ARGS, rest, {"site_url": ARGS.site})


if __name__ == "__main__":
    main()
