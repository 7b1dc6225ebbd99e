"""The show's words in the web page, in headless Chromium, as a screen reader
and a keyboard user meet them: the live region read through the
accessibility tree at each of the fourteen pauses, against
tests/data/show_text.txt; the text of the page, reached with Tab; a visit
with the keyboard alone; the failure report and its prompt; and the site's
page opened from disk, which says why it cannot run.

    web_words_test.py --site=build-web/site --missing-sc1=build-web/tests/backends/web/missing-sc1

Each pause is held with virtual time once the show waits in its first one,
so that only the test's keys end them, however slowly it reads the page.
"""

import argparse
import os
import pathlib
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import BrowserTestCase, run_tests_serving  # noqa: E402

ARGS = None
WAITING_IN = "(window.torveld && torveld.waiting && torveld.pause === %d)"
ENDED = "(window.torveld && torveld.ended)"
SHOW_TEXT = pathlib.Path(__file__).resolve().parents[2] / "data" / "show_text.txt"


def words_by_pause():
    """The lines new on the screen as each pause begins (element 0: pause 1)."""
    pauses = []
    for line in SHOW_TEXT.read_text(encoding="utf-8").splitlines():
        if line.startswith("#"):
            continue
        if line.startswith("pause "):
            pauses.append([])
        elif pauses:
            pauses[-1].append(line)
    return pauses


WORDS = words_by_pause()


class WordsTest(BrowserTestCase):

    def load_at_first_pause(self, url=None):
        browser = self.browser
        browser.navigate(url or ARGS.site_url + "index.html")
        browser.wait_for(WAITING_IN % 1)
        browser.hold_time()

    def spoken(self):
        return self.browser.accessible_lines("spoken")

    def focused(self):
        return self.browser.evaluate("document.activeElement.id")

    def press_tab(self, shift=False):
        self.browser.press_key("Tab", "Tab", 9, modifiers=8 if shift else 0)

    def press_enter(self):
        self.browser.press_key("Enter", "Enter", 13, text="\r")

    def test_each_pause_says_its_new_words_and_no_others(self):
        self.assertEqual(len(WORDS), 14)
        self.load_at_first_pause()
        browser = self.browser
        region = browser.accessible_properties("spoken")
        self.assertEqual(region.get("live"), "polite")
        canvas = browser.accessible_properties("screen")
        self.assertEqual((canvas["role"], canvas["name"]), ("image", "The show's current page, as a picture"))
        for number, words in enumerate(WORDS, start=1):
            browser.wait_for(WAITING_IN % number, timeout_s=10)
            self.assertEqual(self.spoken(), words, "the live region at pause %d" % number)
            browser.press_space()
        browser.wait_for(ENDED, timeout_s=10)
        # The display given back holds no words.
        self.assertEqual(self.spoken(), [])

    def test_keys_typed_ahead_leave_no_older_words_to_say(self):
        self.load_at_first_pause()
        browser = self.browser
        browser.press_space()
        browser.wait_for(WAITING_IN % 2, timeout_s=10)
        # Three keys at once end pauses 2, 3 and 4: only pause 5's words are
        # left to say, not the three comments that went by.
        for _ in range(3):
            browser.press_space()
        browser.wait_for(WAITING_IN % 5, timeout_s=10)
        self.assertEqual(self.spoken(), WORDS[4])

    def test_the_text_of_this_page_is_reached_with_tab_and_shows_the_page_as_it_stands(self):
        self.load_at_first_pause()
        browser = self.browser
        self.assertEqual(self.focused(), "screen")
        hidden_size = "(() => { const r = document.getElementById('text-button').getBoundingClientRect();" \
                      " return [r.width, r.height]; })()"
        self.assertEqual(browser.evaluate(hidden_size), [1, 1], "the control shows before it has the focus")
        self.press_tab()
        self.assertEqual(self.focused(), "text-button")
        width, height = browser.evaluate(hidden_size)
        self.assertGreater(width * height, 100, "the control that has the focus is not shown")
        # Enter presses the control: the page's text, and still the first pause.
        self.press_enter()
        self.assertFalse(browser.evaluate("document.getElementById('page-text').hidden"))
        self.assertEqual(browser.evaluate("document.getElementById('text-button').getAttribute('aria-expanded')"),
                         "true")
        self.assertEqual(browser.evaluate("document.getElementById('page-words').textContent"), "\n".join(WORDS[0]))
        self.assertTrue(browser.evaluate(WAITING_IN % 1), "a key for the page ended the pause")
        # Plain text that can be selected and copied.
        selected = browser.evaluate("(() => { const s = getSelection();"
                                    " s.selectAllChildren(document.getElementById('page-words'));"
                                    " return s.toString(); })()")
        self.assertEqual(selected, "\n".join(WORDS[0]))
        # A click into the text is no key to the show, and neither is Ctrl+C
        # there, which copies.
        words = browser.evaluate("(() => { const r = document.getElementById('page-words').getBoundingClientRect();"
                                 " return [r.left + 20, r.top + 5]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            browser.call("Input.dispatchMouseEvent", type=kind, x=words[0], y=words[1], button="left", clickCount=1)
        self.assertEqual(self.focused(), "page-text")
        browser.press_key("c", "KeyC", 67, modifiers=2)
        self.assertTrue(browser.evaluate(WAITING_IN % 1), "a click or Ctrl+C in the page's text ended the pause")
        self.press_tab(shift=True)
        self.assertEqual(self.focused(), "text-button")
        # Back to the show with Shift+Tab: a key ends the pause, and the
        # text follows the screen.
        self.press_tab(shift=True)
        self.assertEqual(self.focused(), "screen")
        for number in range(1, 15):
            browser.wait_for(WAITING_IN % number, timeout_s=10)
            browser.press_key("x", "KeyX", 88, text="x")
        browser.wait_for(ENDED, timeout_s=10)
        self.assertEqual(browser.evaluate("document.getElementById('page-words').textContent"), "")

    def test_the_text_of_the_finished_page_reads_its_rows_top_to_bottom(self):
        self.load_at_first_pause()
        browser = self.browser
        for number in range(1, 14):
            browser.wait_for(WAITING_IN % number, timeout_s=10)
            browser.press_space()
        browser.wait_for(WAITING_IN % 14, timeout_s=10)
        self.assertEqual(browser.evaluate("document.getElementById('page-words').textContent").split("\n"), [
            "FIELDMARK SKIRMISH KIT...",
            "a prize-winning tactical game of individual battles... with SCENARIO EDITOR",
            WORDS[11][0], WORDS[12][0], WORDS[13][0]])

    def test_a_visit_with_the_keyboard_alone(self):
        browser = self.browser
        browser.navigate(ARGS.site_url + "index.html")
        browser.wait_for(WAITING_IN % 1)
        browser.hold_time()
        # Tab goes round the page's controls and is no key to the show.
        self.press_tab()
        self.assertEqual(self.focused(), "text-button")
        self.press_tab()
        self.assertEqual(self.focused(), "full-screen")
        self.press_tab(shift=True)
        self.press_tab(shift=True)
        self.assertEqual(self.focused(), "screen")
        self.assertTrue(browser.evaluate(WAITING_IN % 1))
        for number in range(1, 15):
            browser.wait_for(WAITING_IN % number, timeout_s=10)
            browser.press_key("a", "KeyA", 65, text="a")
        browser.wait_for(ENDED, timeout_s=10)
        # At the end the focus is on "Run again", which Enter presses.
        self.assertEqual(self.focused(), "again")
        self.press_enter()
        browser.wait_for(WAITING_IN % 1, timeout_s=10)
        self.assertEqual(browser.evaluate("torveld.runs"), 2)
        self.assertEqual(self.focused(), "screen")
        self.assertEqual(self.spoken(), WORDS[0])

    def test_a_failure_is_said_with_its_prompt(self):
        browser = self.browser
        browser.navigate(ARGS.missing_url + "index.html")
        pressed = 0
        deadline = time.monotonic() + 60
        while not browser.evaluate("!!(window.torveld && torveld.keyWait)"):
            if time.monotonic() > deadline:
                self.fail("the prompt never came; the page says %s" % self.spoken())
            waiting = browser.evaluate("window.torveld && torveld.waiting && torveld.pause")
            if waiting and waiting > pressed:
                browser.press_space()
                pressed = waiting
            time.sleep(0.005)
        said = self.spoken()
        self.assertEqual(len(said), 2, said)
        self.assertRegex(said[0], r"^File not found in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}$")
        self.assertEqual(said[1], "Hit any key to return to system")
        browser.press_space()
        browser.wait_for(ENDED, timeout_s=10)

    def test_the_sites_page_opened_from_disk_says_why_it_cannot_run_and_what_can(self):
        browser = self.browser
        site_page = pathlib.Path(ARGS.site).resolve() / "index.html"
        browser.navigate(site_page.as_uri())
        browser.wait_for("!document.getElementById('problem').hidden", timeout_s=20)
        problem = browser.accessible_properties("problem")
        self.assertEqual(problem["role"], "alert")
        text = browser.evaluate("document.getElementById('problem').innerText")
        self.assertIn("could not start", text)
        self.assertIn("build-web/torveld.html", text)
        link = browser.evaluate("document.querySelector('#problem a').href")
        self.assertTrue(link.startswith("file://"), link)
        self.assertTrue(pathlib.Path(link[len("file://"):]).is_file(), "the link leads nowhere: " + link)
        self.assertFalse(browser.evaluate("!!(window.torveld && torveld.frames)"))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--missing-sc1", required=True, help="a site built without fmkit.sc1")
    ARGS, rest = parser.parse_known_args()
    run_tests_serving(ARGS, rest, {"site_url": ARGS.site, "missing_url": ARGS.missing_sc1})


if __name__ == "__main__":
    main()
