"""Debian's Chromium, headless, driven through the DevTools protocol over a pipe
(no port, no client library), with the page's folder served on localhost by a
server that logs every request. Everything a test starts is stopped again when
it ends, whether it passed or not.

The test files are run by ctest as
    PYTHONPATH=tests/support python3 test_page.py --site DIR --probe DIR --assets DIR TestCase.test_name
with the screenshots, the panels' places and the one way to wait from
rosefall_testing, which the X11 tests use too.
"""

import base64
import fcntl
import functools
import http.server
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

from rosefall_testing.images import Image
from rosefall_testing.program import end_process
from rosefall_testing.waiting import wait_until

START_DEADLINE = 20.0  # s: the browser starting, the page loading
REPLY_DEADLINE = 20.0  # s: one DevTools command answered


class Server:
    """A static server for one folder on localhost, as python3 -m http.server
    is, that remembers the paths it was asked for."""

    def __init__(self, folder):
        self.requests = []
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                outer.requests.append(self.path)
                super().do_GET()

        handler = functools.partial(Handler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


def high_fd(fd):
    """The descriptor moved above 0-9, so that the child's 3 and 4 can be set freely."""
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return moved


def chromium_flags(profile):
    flags = ["--headless=new", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--no-first-run", "--disable-quic", "--no-default-browser-check",
             "--disable-extensions", "--mute-audio", f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return flags


class Browser:
    """One Chromium and one page in it, attached through the DevTools pipe. The
    device scale is emulated (Emulation.setDeviceMetricsOverride), or with
    real_scale the display's own, as Chromium's flag sets it for a scaled
    display: then the viewport is what the window leaves of width x height."""

    def __init__(self, extra_flags=(), width=1280, height=720, scale=1.0, real_scale=False):
        self.profile = tempfile.mkdtemp(prefix="rosefall-chromium-")
        to_child_r, self.to_child = (high_fd(fd) for fd in os.pipe())
        self.from_child, from_child_w = (high_fd(fd) for fd in os.pipe())

        def plumb():
            os.dup2(to_child_r, 3, inheritable=True)
            os.dup2(from_child_w, 4, inheritable=True)

        scaled = [f"--force-device-scale-factor={scale}"] if real_scale else []
        argv = ["chromium", *chromium_flags(self.profile), "--remote-debugging-pipe",
                f"--window-size={width},{height}", *scaled, *extra_flags, "about:blank"]
        self.process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=plumb, pass_fds=(3, 4))
        os.close(to_child_r)
        os.close(from_child_w)
        self.next_id = 0
        self.replies = {}
        self.events = queue.Queue()
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        self.session = None
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.target = target
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Network.enable")
        if real_scale:
            self.size = (width, height)
            self.scale = scale
        else:
            self.metrics(width, height, scale)

    def read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self.from_child, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self.lock:
                    self.replies[None] = None
                    self.lock.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                reply = json.loads(message)
                if "id" in reply:
                    with self.lock:
                        self.replies[reply["id"]] = reply
                        self.lock.notify_all()
                else:
                    self.events.put(reply)

    def call(self, method, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session and not method.startswith("Target."):
            message["sessionId"] = self.session
        os.write(self.to_child, json.dumps(message).encode() + b"\0")
        with self.lock:
            answered = self.lock.wait_for(lambda: self.next_id in self.replies or None in self.replies,
                                          REPLY_DEADLINE)
            reply = self.replies.pop(self.next_id, None)
        if not answered or reply is None:
            raise AssertionError(f"Chromium did not answer {method}")
        if "error" in reply:
            raise AssertionError(f"{method}: {reply['error']}")
        return reply["result"]

    def metrics(self, width, height, scale):
        self.size = (width, height)
        self.scale = scale
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=False)

    def open(self, url):
        """Navigates and waits for the load event."""
        self.drain()
        self.call("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired")

    def wait_event(self, method, timeout=START_DEADLINE):
        deadline = time.monotonic() + timeout
        while True:
            try:
                event = self.events.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError(f"no {method} within {timeout:.0f} s") from None
            self.seen.append(event)
            if event.get("method") == method:
                return event

    def drain(self):
        """Every event received so far, kept in seen."""
        if not hasattr(self, "seen"):
            self.seen = []
        while True:
            try:
                self.seen.append(self.events.get_nowait())
            except queue.Empty:
                return self.seen

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise AssertionError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def screenshot(self):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return Image.from_png(base64.b64decode(data))

    def mouse(self, kind, x, y, button="left"):
        """A mouse event at a device pixel."""
        buttons = {"left": 1, "right": 2, "middle": 4}[button] if kind == "mousePressed" else 0
        self.call("Input.dispatchMouseEvent", type=kind, x=(x + 0.5) / self.scale, y=(y + 0.5) / self.scale,
                  button=button, buttons=buttons, clickCount=1)

    def click(self, x, y, button="left"):
        self.mouse("mousePressed", x, y, button)
        self.mouse("mouseReleased", x, y, button)

    def cover(self):
        """Another tab in front: the page is hidden, as in a background tab."""
        self.cover_target = self.call("Target.createTarget", url="about:blank")["targetId"]
        wait_until(lambda: self.evaluate("document.visibilityState") == "hidden", START_DEADLINE, "the page hidden")

    def uncover(self):
        self.call("Target.activateTarget", targetId=self.target)
        self.call("Target.closeTarget", targetId=self.cover_target)
        wait_until(lambda: self.evaluate("document.visibilityState") == "visible", START_DEADLINE, "the page shown")

    def stop(self):
        end_process(self.process, 10)
        os.close(self.to_child)
        self.reader.join(10)
        os.close(self.from_child)
        shutil.rmtree(self.profile, ignore_errors=True)


class PageTest(unittest.TestCase):
    """A test with a server for a folder and a browser, both stopped at its end."""

    def serve(self, folder):
        server = Server(folder)
        self.addCleanup(server.stop)
        return server

    def browser(self, **kwargs):
        browser = Browser(**kwargs)
        self.addCleanup(browser.stop)
        return browser

