"""The tests' headless Chromium leaves nothing behind: no process of its
group and no profile folder, whether it is closed as the tests close it,
fails to start, or the test that runs it is ended by a signal (SIGTERM,
SIGHUP, SIGINT), which then still ends it as that signal does.

    web_browser_test.py

Each case runs the browser in a program of its own whose temporary folder
(TMPDIR) is the case's, so that what it leaves there is its own.
"""

import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent

# The program each case runs: it opens browsers, loads a page with a script
# in each (which the browser keeps a code cache of), says the browser's
# process group, and then closes them or waits to be ended.
PROGRAM = r"""
import os, sys, time
sys.path.insert(0, sys.argv[1])
from browser import Browser, BrowserError
how, count = sys.argv[2], int(sys.argv[3])
if how == "fails":
    try:
        Browser()
    except BrowserError:
        print("refused", flush=True)
    sys.exit(0)
for _ in range(count):
    browser = Browser()
    browser.navigate("data:text/html,<script>let s = 0; for (let i = 0; i < 1000; i++) s += i;</script>")
    browser.wait_for("document.readyState === 'complete'", timeout_s=30)
    print("group", browser.process.pid, flush=True)
    if how == "close":
        browser.close()
    else:
        time.sleep(120)
"""


def group_alive(group):
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False


def wait_until(condition, timeout_s):
    deadline = time.monotonic() + timeout_s
    while not condition():
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.02)
    return True


class BrowserLeavesNothingTest(unittest.TestCase):

    def setUp(self):
        self.temporary = pathlib.Path(tempfile.mkdtemp(prefix="torveld-browser-test-"))
        self.addCleanup(shutil.rmtree, self.temporary, ignore_errors=True)
        self.environment = dict(os.environ, TMPDIR=str(self.temporary))
        # The browsers' process groups seen, ended at the case's end whatever
        # it found, so that a failing case leaves no browser running.
        self.groups = []
        self.addCleanup(self.end_groups)

    def end_groups(self):
        for group in self.groups:
            if group_alive(group):
                os.killpg(group, signal.SIGKILL)
                wait_until(lambda: not group_alive(group), 10)

    def start(self, how, count=1, **environment):
        # The program takes every signal as a user's program does, whatever
        # this one was started with (a shell's background job ignores SIGINT).
        def default_signals():
            for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                signal.signal(number, signal.SIG_DFL)

        process = subprocess.Popen([sys.executable, "-c", PROGRAM, str(HERE), how, str(count)],
                                   env=dict(self.environment, **environment), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   preexec_fn=default_signals)
        self.addCleanup(self.finish, process)
        return process

    @staticmethod
    def finish(process):
        if process.poll() is None:
            process.kill()
        process.wait()
        process.stdout.close()
        process.stderr.close()

    def left_behind(self):
        return sorted(path.name for path in self.temporary.iterdir())

    def test_closed_browsers_leave_no_profile_and_no_process(self):
        # Closing soon after a page loads is when the browser's helpers were
        # still writing into the profile: five in a row.
        process = self.start("close", count=5)
        output, errors = process.communicate(timeout=240)
        self.assertEqual(process.returncode, 0, errors)
        groups = [int(line.split()[1]) for line in output.splitlines() if line.startswith("group ")]
        self.groups += groups
        self.assertEqual(len(groups), 5, output + errors)
        self.assertTrue(wait_until(lambda: not any(group_alive(group) for group in groups), 10),
                        "browsers outlived their closing: %s" % [g for g in groups if group_alive(g)])
        self.assertEqual(self.left_behind(), [])

    def test_a_browser_that_does_not_start_leaves_no_profile(self):
        process = self.start("fails", TORVELD_CHROMIUM="/bin/false")
        output, errors = process.communicate(timeout=60)
        self.assertEqual((process.returncode, output.strip()), (0, "refused"), errors)
        self.assertEqual(self.left_behind(), [])

    def test_a_test_ended_by_a_signal_ends_its_browser_and_leaves_no_profile(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=signal.Signals(number).name):
                process = self.start("wait")
                line = process.stdout.readline()
                if not line.startswith("group "):
                    process.kill()
                    self.fail("the browser did not start: " + line + process.stderr.read())
                group = int(line.split()[1])
                self.groups.append(group)
                process.send_signal(number)
                try:
                    process.wait(timeout=60)
                except subprocess.TimeoutExpired:
                    process.kill()
                    self.fail("the test did not end on %s" % signal.Signals(number).name)
                self.assertEqual(process.returncode, -number, process.stderr.read())
                self.assertTrue(wait_until(lambda: not group_alive(group), 10), "the browser outlived its test")
                self.assertEqual(self.left_behind(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
