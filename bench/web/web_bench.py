"""The web page's figures: the site's size gzipped, the time from navigation
to the first frame beside its floor, where that time goes, and the CPU the
browser's processes use per second while the show waits, over the map page
and over the blinking notice page.

    /usr/bin/python3 bench/web/web_bench.py [--site=build-web/site] [--runs=9] [--before=SITE]

The first frame's floor is a blank page in the same browser, served the same
way, whose script puts one frame on a canvas of the same size: the ratio of
the two medians, measured in turns in the same run, is the figure. The page
draws its picture of the program's first frame (stand_in.js) before the
program has loaded; the program's own first frame, the same pixels, is
measured beside it, and so is the same site with its preload links taken out
(and, with --before, another build's site, such as the page as it was).
The browser's own first paint (first-contentful-paint, the start of the
frame that first showed the canvas) is compared the same way: a frame put on
the canvas reaches the screen only with the browser's next frame that the
page's scripts leave room for. The trace gives, in medians over the runs,
when each file had come, when the wasm was compiled and instantiated, when
the runtime was ready to call main, and when each first frame was drawn and
painted, all after navigation.

Prints one line per figure with its target. Not a test: it asserts nothing.
"""

import argparse
import contextlib
import gzip
import os
import pathlib
import re
import shutil
import statistics
import sys
import tempfile
import time

root = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(root / "tests" / "backends" / "web"))
from browser import Browser, serve  # noqa: E402

# A page with nothing but a canvas of the text screen's size, and a script
# that puts one black frame on it: the least a page can do to show a frame.
BLANK_PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>blank</title>
<style>html, body { margin: 0; height: 100%; background: #000; }</style></head>
<body><canvas id="screen" width="720" height="400"></canvas>
<script>
const context = document.getElementById('screen').getContext('2d', { alpha: false, desynchronized: true });
context.putImageData(new ImageData(720, 400), 0, 0);
window.torveld = { firstFrameMs: performance.now() };
</script></body></html>
"""

WAITING_IN = "(window.torveld && torveld.waiting && torveld.pause === %d)"


def site_sizes(site):
    rows = []
    for path in sorted(site.iterdir()):
        data = path.read_bytes()
        rows.append((path.name, len(data), len(gzip.compress(data, compresslevel=9))))
    return rows


# Run before each page's own scripts: the times of the wasm's compilation
# and instantiation, of the glue's start (its first look at Module, which
# early_start.js defines), and of the runtime's readiness to call main.
TRACE_HOOK = r"""
(() => {
  const trace = window.torveldTrace = {};
  const now = () => performance.now();
  const compileStreaming = WebAssembly.compileStreaming;
  WebAssembly.compileStreaming = function () {
    trace.compileStart = now();
    return compileStreaming.apply(this, arguments).then(m => { trace.compiled = now(); return m; });
  };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function () {
    trace.instantiateStart = now();
    return instantiate.apply(this, arguments).then(r => { trace.instantiated = now(); return r; });
  };
  let module;
  Object.defineProperty(window, 'Module', { configurable: true,
    get() { if (module && !trace.glueStarts) trace.glueStarts = now(); return module; },
    set(value) { module = value; value.onRuntimeInitialized = () => { trace.runtimeReady = now(); }; } });
  document.addEventListener('DOMContentLoaded', () => { trace.pageRead = now(); });
})();
"""

# The trace's milestones, in the order they mostly come.
MILESTONES = ["index.html", "index.js", "index.wasm", "index.data", "compileStart", "compiled", "glueStarts",
              "pageRead", "instantiateStart", "instantiated", "runtimeReady", "firstFrameMs",
              "firstPaintMs", "programFirstFrameMs"]

TRACE_READ = """(() => {
  const found = Object.assign({}, window.torveldTrace || {});
  found['index.html'] = performance.getEntriesByType('navigation')[0].responseEnd;
  for (const e of performance.getEntriesByType('resource')) found[e.name.split('/').pop()] = e.responseEnd;
  found.firstFrameMs = torveld.firstFrameMs;
  const painted = performance.getEntriesByName('first-contentful-paint')[0];
  found.firstPaintMs = painted ? painted.startTime : null;
  found.programFirstFrameMs = torveld.programFirstFrameMs || null;
  return found;
})()"""


def first_frame(browser, url):
    """The page's milestones after navigation, once its program has drawn."""
    browser.navigate("about:blank")
    browser.wait_for("location.href === 'about:blank'")
    browser.navigate(url)
    # The blank page has no program: it has drawn once it has a first frame.
    browser.wait_for("window.torveld && torveld.firstFrameMs && ('programFirstFrameMs' in torveld"
                     " ? torveld.programFirstFrameMs : true)"
                     " && performance.getEntriesByName('first-contentful-paint').length")
    return browser.evaluate(TRACE_READ)


def first_frames(browser, urls, runs):
    """Each page's milestones, measured in turns, so that the machine's load
    falls on all of them alike."""
    traces = {name: [] for name in urls}
    for _ in range(runs):
        for name, url in urls.items():
            traces[name].append(first_frame(browser, url))
    return traces


def median_of(traces, key):
    values = [t[key] for t in traces if t.get(key) is not None]
    return (statistics.median(values), min(values), max(values)) if values else None


def without_preloads(site, into):
    """A copy of the site whose page has no preload links."""
    shutil.copytree(site, into)
    page = into / "index.html"
    page.write_text(re.sub(r'<link rel="preload"[^>]*>\n', "", page.read_text()))
    return into


def cpu_share(browser, seconds):
    """The browser's CPU time over `seconds` of wall time, as a share of one core."""
    cpu0, wall0 = browser.cpu_seconds(), time.monotonic()
    time.sleep(seconds)
    return (browser.cpu_seconds() - cpu0) / (time.monotonic() - wall0)


def cpu_over_map_page(browser, url, runs):
    """Over the last map pause (3 s), a second in from its start."""
    spent, waited = 0.0, 0.0
    for _ in range(runs):
        browser.navigate(url)
        browser.wait_for(WAITING_IN % 1)
        browser.press_space()
        browser.wait_for(WAITING_IN % 7, timeout_s=30, interval_s=0.05)
        time.sleep(0.2)
        cpu0, wall0 = browser.cpu_seconds(), time.monotonic()
        time.sleep(2.5)
        spent += browser.cpu_seconds() - cpu0
        waited += time.monotonic() - wall0
    return spent / waited


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=str(root / "build-web" / "site"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--seconds", type=float, default=10.0, help="length of the notice page's sample")
    parser.add_argument("--before", help="another build's site, measured in turns with the others")
    args = parser.parse_args()
    site = pathlib.Path(args.site)

    rows = site_sizes(site)
    for name, size, packed in rows:
        print("%-12s %8d bytes, %7d gzipped" % (name, size, packed))
    total = sum(r[2] for r in rows)
    print("site gzipped: %.1f KB (target <= 250 KB)" % (total / 1024))

    scratch = pathlib.Path(tempfile.mkdtemp(prefix="torveld-web-bench-"))
    try:
        (scratch / "blank").mkdir()
        (scratch / "blank" / "index.html").write_text(BLANK_PAGE)
        bare = without_preloads(site, scratch / "bare")
        with contextlib.ExitStack() as stack:
            url, blank_url, bare_url = (stack.enter_context(serve(d)) for d in (site, scratch / "blank", bare))
            before_url = stack.enter_context(serve(pathlib.Path(args.before))) if args.before else None
            browser = stack.enter_context(contextlib.closing(Browser()))
            browser.before_every_page(TRACE_HOOK)
            measure(browser, url, blank_url, bare_url, before_url, args)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def measure(browser, url, blank_url, bare_url, before_url, args):
    pages = {"page": url + "index.html", "blank": blank_url + "index.html", "bare": bare_url + "index.html"}
    if before_url:
        pages["before"] = before_url + "index.html"
    traces = first_frames(browser, pages, args.runs)
    floor = median_of(traces["blank"], "firstFrameMs")[0]
    page = median_of(traces["page"], "firstFrameMs")[0]
    own = median_of(traces["page"], "programFirstFrameMs")[0]
    bare_own = median_of(traces["bare"], "programFirstFrameMs")[0]
    print("first frame, a blank page with a canvas (the floor): median %.1f ms of %d" % (floor, args.runs))
    print("first frame, the show (the page's picture of it): median %.1f ms = %.2f x the floor (target <= 1.3 x)"
          % (page, page / floor))
    print("first frame, the program's own: median %.1f ms = %.2f x the floor" % (own, own / floor))
    print("first frame, the program's own, without the preload links: median %.1f ms = %.2f x the floor"
          % (bare_own, bare_own / floor))
    floor_paint = median_of(traces["blank"], "firstPaintMs")[0]
    paint = median_of(traces["page"], "firstPaintMs")[0]
    print("first paint (the browser's first-contentful-paint), the blank page: median %.1f ms; the show: %.1f ms"
          " = %.2f x" % (floor_paint, paint, paint / floor_paint))
    if before_url:
        before = median_of(traces["before"], "firstFrameMs")[0]
        before_paint = median_of(traces["before"], "firstPaintMs")[0]
        print("the site given with --before: first frame %.1f ms = %.2f x the floor; first paint %.1f ms = %.2f x"
              % (before, before / floor, before_paint, before_paint / floor_paint))
    print("the show's trace after navigation, medians (ranges) of %d:" % args.runs)
    for key in MILESTONES:
        found = median_of(traces["page"], key)
        if found:
            print("  %-20s %6.1f ms (%.1f-%.1f)" % ((key,) + found))
    browser.navigate("about:blank")
    time.sleep(1)
    idle = cpu_share(browser, args.seconds)
    print("browser on about:blank: %.2f %% of a core" % (idle * 100))
    share = cpu_over_map_page(browser, url + "index.html", 3)
    print("CPU while the map page waits: %.2f %% of a core (target <= 0.5 %%)" % (share * 100))
    browser.navigate(url + "index.html")
    browser.wait_for(WAITING_IN % 1)
    time.sleep(0.5)
    share = cpu_share(browser, args.seconds)
    print("CPU over the blinking notice page: %.2f %% of a core (target <= 2 %%)" % (share * 100))


if __name__ == "__main__":
    main()
