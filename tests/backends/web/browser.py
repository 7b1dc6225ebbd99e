"""Headless Chromium driven through the DevTools protocol, for the web page's
tests and benchmark.

The browser is Debian's: chromium-headless-shell or chromium found on PATH,
or the one TORVELD_CHROMIUM names. It runs with a new empty profile and no
background networking, and without its sandbox only when we are root (which
Chromium refuses to run with it).
"""

import atexit
import base64
import contextlib
import functools
import http.server
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import websocket


class BrowserError(RuntimeError):
    pass


def find_browser():
    named = os.environ.get("TORVELD_CHROMIUM")
    if named:
        return named
    for name in ("chromium-headless-shell", "chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    raise BrowserError("no Chromium found: install chromium-headless-shell (scripts/install-deps.sh) "
                       "or name one in TORVELD_CHROMIUM")


class Browser:
    """One headless browser with one page, reached through one DevTools
    connection (flattened sessions)."""

    def __init__(self, width=1024, height=768):
        _end_browsers_on_signals()
        self.profile = tempfile.mkdtemp(prefix="torveld-chromium-")
        self.process = None
        self.socket = None
        _open_browsers.add(self)
        try:
            self._start(width, height)
        except BaseException:
            self.close()
            raise

    def _start(self, width, height):
        arguments = [
            find_browser(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
            "--window-size=%d,%d" % (width, height), "about:blank",
        ]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True, start_new_session=True)
        url = self._devtools_url()
        self.socket = websocket.create_connection(url, timeout=30, suppress_origin=True)
        self.next_id = 0
        self.events = queue.Queue()
        self.console = []
        self.session = None
        self.target = None
        self.fresh_page()

    def fresh_page(self):
        """Closes the page (if any) and opens a new one, with none of the
        old one's emulation (virtual time, device metrics, touch)."""
        if self.target:
            self.call("Target.closeTarget", targetId=self.target, session=None)
            self.session = None
        self.target = self.call("Target.createTarget", url="about:blank", session=None)["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=self.target, flatten=True,
                                 session=None)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")

    def _devtools_url(self):
        deadline = time.monotonic() + 30
        lines = []
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            lines.append(line)
            found = re.search(r"DevTools listening on (ws://\S+)", line)
            if found:
                # Keep reading the browser's messages so that its pipe never fills.
                threading.Thread(target=self.process.stderr.read, daemon=True).start()
                return found.group(1)
        self.close()
        raise BrowserError("the browser did not start:\n" + "".join(lines[-20:]))

    def call(self, method, session="page", **params):
        """Sends one command and returns its result; events that arrive in
        between are kept (console messages in self.console)."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session == "page" and self.session:
            message["sessionId"] = self.session
        self.socket.send(json.dumps(message))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise BrowserError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self._keep_event(reply)

    def _keep_event(self, event):
        if event.get("method") == "Runtime.consoleAPICalled":
            params = event["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            self.console.append((params["type"], text))
        elif event.get("method") == "Runtime.exceptionThrown":
            self.console.append(("exception", json.dumps(event["params"]["exceptionDetails"])))

    def navigate(self, url):
        self.console.clear()
        self.call("Page.navigate", url=url)

    def before_every_page(self, script):
        """Runs the script in every page this browser loads from now on, before
        the page's own."""
        self.call("Page.addScriptToEvaluateOnNewDocument", source=script)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout_s=30, interval_s=0.005):
        """Waits until the expression is truthy in the page; returns its value."""
        deadline = time.monotonic() + timeout_s
        while True:
            try:
                value = self.evaluate(expression)
            except BrowserError:
                value = None  # the page is still loading
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("timed out waiting for " + expression)
            time.sleep(interval_s)

    def canvas(self, expression="document.getElementById('screen')"):
        """The canvas (or an ImageData the expression names) as
        (width, height, RGBA bytes)."""
        value = self.evaluate("""(() => {
            const source = %s;
            const image = source instanceof ImageData ? source
                : source.getContext('2d').getImageData(0, 0, source.width, source.height);
            const bytes = image.data;
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            return [image.width, image.height, btoa(text)];
        })()""" % expression)
        return value[0], value[1], base64.b64decode(value[2])

    def key_down(self, key, code, key_code, text=None, modifiers=0, auto_repeat=False):
        """A key goes down (with its text, if it types one), or repeats
        while held."""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": key_code, "modifiers": modifiers, "autoRepeat": auto_repeat}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", **down)

    def key_up(self, key, code, key_code, modifiers=0):
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=key_code, modifiers=modifiers)

    def press_key(self, key, code, key_code, text=None, modifiers=0):
        """Types one key: a key down (with its text, if it types one) and a key up."""
        self.key_down(key, code, key_code, text, modifiers)
        self.key_up(key, code, key_code, modifiers)

    def press_space(self):
        self.press_key(" ", "Space", 32, text=" ")

    def hold_time(self):
        """Stops the page's clock and timers (virtual time): from now on a
        pause ends only by a key, however slowly the test reads the page."""
        self.call("Emulation.setVirtualTimePolicy", policy="pause")

    def accessible_lines(self, element_id):
        """The texts of the accessibility tree under the element with this
        id, in order: what a screen reader finds there."""
        backend = self._backend_node(element_id)
        nodes = self.call("Accessibility.getFullAXTree")["nodes"]
        by_id = {node["nodeId"]: node for node in nodes}
        roots = [node for node in nodes if node.get("backendDOMNodeId") == backend]
        if not roots:
            return None
        texts, todo = [], list(reversed(roots[0].get("childIds", [])))
        while todo:
            node = by_id.get(todo.pop())
            if node is None or node.get("ignored"):
                continue
            if node["role"]["value"] == "StaticText":
                texts.append(node.get("name", {}).get("value", ""))
            else:
                todo.extend(reversed(node.get("childIds", [])))
        return texts

    def accessible_properties(self, element_id):
        """The accessibility properties (live, atomic, ...) and the role and
        name of the element with this id."""
        nodes = self.call("Accessibility.getPartialAXTree", fetchRelatives=False,
                          backendNodeId=self._backend_node(element_id))["nodes"]
        node = nodes[0]
        found = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        found["role"] = node["role"]["value"]
        found["name"] = node.get("name", {}).get("value")
        return found

    def _backend_node(self, element_id):
        document = self.call("DOM.getDocument", depth=0)["root"]["nodeId"]
        found = self.call("DOM.querySelector", nodeId=document, selector="#" + element_id)["nodeId"]
        if not found:
            raise BrowserError("no element #" + element_id)
        return self.call("DOM.describeNode", nodeId=found)["node"]["backendNodeId"]

    def tap(self, x, y):
        """A finger's tap at (x, y) in CSS pixels of the viewport."""
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def process_ids(self):
        """The browser's process and all its descendants."""
        children = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry))
        found, todo = [], [self.process.pid]
        while todo:
            pid = todo.pop()
            found.append(pid)
            todo.extend(children.get(pid, []))
        return found

    def cpu_seconds(self):
        """The CPU time (user and system) the browser's processes have used."""
        ticks = 0
        for pid in self.process_ids():
            try:
                with open("/proc/%d/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            ticks += int(fields[11]) + int(fields[12])
        return ticks / os.sysconf("SC_CLK_TCK")

    def close(self):
        """Ends the browser and removes its profile. The browser is asked to
        close, then its process group is ended; the profile is removed only
        once every one of its processes has gone (for at most 10 s), since
        one still running writes into it again (its session storage) and
        would leave it behind. A browser that did not start has only its
        profile."""
        _open_browsers.discard(self)
        if self.process is None:
            shutil.rmtree(self.profile, ignore_errors=True)
            return
        helpers = self.process_ids() if self.process.poll() is None else []
        with contextlib.suppress(Exception):
            self.call("Browser.close", session=None)
        with contextlib.suppress(Exception):
            self.socket.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        # The helpers left linger for a second or two: their group is ended.
        with contextlib.suppress(ProcessLookupError):
            os.killpg(self.process.pid, 9)
        self.process.wait()
        deadline = time.monotonic() + 10
        while any(_running(pid) for pid in helpers) and time.monotonic() < deadline:
            time.sleep(0.02)
        shutil.rmtree(self.profile, ignore_errors=True)


# The browsers not yet closed: a test ended by a signal or by an error that
# skips its own closing closes them on its way out, so that no browser and no
# profile outlives it.
_open_browsers = set()
_ending_signals = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


def _close_open_browsers():
    for browser in list(_open_browsers):
        with contextlib.suppress(Exception):
            browser.close()


def _end_on_signal(number, _frame):
    _close_open_browsers()
    signal.signal(number, signal.SIG_DFL)
    os.kill(os.getpid(), number)


@functools.cache
def _end_browsers_on_signals():
    atexit.register(_close_open_browsers)
    # Only the main thread may set how a signal is taken.
    if threading.current_thread() is not threading.main_thread():
        return
    for number in _ending_signals:
        if signal.getsignal(number) in (signal.SIG_DFL, signal.default_int_handler):
            signal.signal(number, _end_on_signal)


def _running(pid):
    """Whether the process runs: it exists and is no zombie (which writes
    nothing, and which an init that reaps slowly may leave for seconds)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(directory):
    """Serves a folder on 127.0.0.1 at a free port; yields the site's address."""
    handler = functools.partial(QuietHandler, directory=str(directory))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


class BrowserTestCase(unittest.TestCase):
    """One headless browser for all the cases of a class, a fresh page for each."""

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def setUp(self):
        # Virtual time holds for the page it was set in, across loads.
        self.browser.fresh_page()


def run_tests_serving(args, rest, sites):
    """Serves each folder of `sites` (attribute name -> folder), sets that
    attribute of `args` to its address, and runs the cases of the test
    program with the rest of its command line. Exits 0 only when every case
    passed, and at least one ran: a filter that matches nothing fails."""
    with contextlib.ExitStack() as stack:
        for name, folder in sites.items():
            setattr(args, name, stack.enter_context(serve(folder)))
        program = unittest.main(module="__main__", argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    sys.exit(0 if program.result.wasSuccessful() and program.result.testsRun > 0 else 1)
