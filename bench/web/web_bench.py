"""The web page's figures: the site's size gzipped, the time from navigation
to the first frame, and the CPU the browser's processes use per second while
the show waits, over the map page and over the blinking notice page.

    /usr/bin/python3 bench/web/web_bench.py [--site=build-web/site] [--runs=5]

Prints one line per figure with its target. Not a test: it asserts nothing.
"""

import argparse
import gzip
import os
import pathlib
import statistics
import sys
import time

root = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(root / "tests" / "web"))
from browser import Browser, serve  # noqa: E402

WAITING_IN = "(window.torveld && torveld.waiting && torveld.pause === %d)"


def site_sizes(site):
    rows = []
    for path in sorted(site.iterdir()):
        data = path.read_bytes()
        rows.append((path.name, len(data), len(gzip.compress(data, compresslevel=9))))
    return rows


def first_frame_ms(browser, url, runs):
    times = []
    for _ in range(runs):
        browser.navigate("about:blank")
        browser.navigate(url)
        times.append(browser.wait_for("window.torveld && torveld.firstFrameMs"))
    return times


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
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10.0, help="length of the notice page's sample")
    args = parser.parse_args()
    site = pathlib.Path(args.site)

    rows = site_sizes(site)
    for name, size, packed in rows:
        print("%-12s %8d bytes, %7d gzipped" % (name, size, packed))
    total = sum(r[2] for r in rows)
    print("site gzipped: %.1f KB (target <= 250 KB)" % (total / 1024))

    with serve(site) as url:
        browser = Browser()
        try:
            times = first_frame_ms(browser, url + "index.html", args.runs)
            print("navigation to first frame: first %.0f ms, median %.0f ms of %d (target <= 100 ms)"
                  % (times[0], statistics.median(times), len(times)))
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
        finally:
            browser.close()


if __name__ == "__main__":
    main()
