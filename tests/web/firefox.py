"""Debian's Firefox ESR in a kiosk window on an Xvfb display of the shared
harness, driven through its own Marionette protocol (length-prefixed JSON over a
local TCP socket, no driver program). The tests look at the screen with X
screenshots and press keys and buttons with xdotool, as a person would; the
protocol only opens the page, reads what the page reports and collects what the
browser logged for it. Everything it starts is ended again with the test."""

import json
import os
import shutil
import socket
import subprocess
import tempfile

from rosefall_testing.program import end_process
from rosefall_testing.waiting import wait_until

START_DEADLINE = 30.0  # s: Firefox starting and opening its protocol
REPLY_DEADLINE = 20.0  # s: one command answered

# A fresh profile that asks nothing, shows the page at the device scale asked
# for (one device pixel a CSS pixel unless told), and opens the protocol on a port of its own choosing, which it writes
# into the profile.
PREFERENCES = {
    "marionette.port": 0,
    "layout.css.devPixelsPerPx": "1.0",
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.tabs.warnOnClose": False,
    "browser.sessionstore.resume_from_crash": False,
    "extensions.autoDisableScopes": 15,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "browser.region.network.url": "",
    "browser.newtabpage.enabled": False,
    "browser.startup.page": 0,
}

# What the browser's console keeps for the page: its errors and warnings, and
# the page's own console calls; run in the browser's chrome context.
CONSOLE_SCRIPT = """
const origin = arguments[0];
const found = [];
for (const message of Services.console.getMessageArray() || []) {
  if (message instanceof Ci.nsIScriptError && (message.sourceName || '').startsWith(origin))
    found.push(message.errorMessage + ' (' + message.sourceName + ')');
}
const storage = Cc['@mozilla.org/consoleAPI-storage;1'].getService(Ci.nsIConsoleAPIStorage);
for (const event of storage.getEvents()) {
  if ((event.filename || '').startsWith(origin)) found.push(event.level + ': ' + JSON.stringify(event.arguments));
}
return found;
"""


class Firefox:
    """One Firefox ESR in kiosk mode on display, showing about:blank, at a
    device scale as a scaled display sets it."""

    def __init__(self, display, scale=1.0):
        self.profile = tempfile.mkdtemp(prefix="rosefall-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w", encoding="utf-8") as prefs:
            for name, value in dict(PREFERENCES, **{"layout.css.devPixelsPerPx": str(scale)}).items():
                prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        env = dict(display.env, HOME=self.profile, MOZ_CRASHREPORTER_DISABLE="1", MOZ_ENABLE_WAYLAND="0")
        self.log = open(os.path.join(self.profile, "output.log"), "wb")
        self.process = subprocess.Popen(
            ["firefox-esr", "--kiosk", "--marionette", "--remote-allow-system-access", "--no-remote", "--profile", self.profile, "about:blank"],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.socket = None
        self.next_id = 0
        try:
            port_file = os.path.join(self.profile, "MarionetteActivePort")
            wait_until(lambda: self.exited() or os.path.exists(port_file), START_DEADLINE, "Firefox's protocol")
            with open(port_file, encoding="ascii") as f:
                port = int(f.read().strip())
            self.socket = socket.create_connection(("127.0.0.1", port), timeout=REPLY_DEADLINE)
            self.buffer = b""
            self.receive()  # the greeting
            self.call("WebDriver:NewSession", capabilities={"pageLoadStrategy": "normal"})
        except BaseException:
            self.stop()
            raise

    def exited(self):
        if self.process.poll() is not None:
            raise AssertionError(f"Firefox ended at start-up with status {self.process.returncode}")
        return False

    def receive(self):
        while b":" not in self.buffer:
            self.buffer += self.read_some()
        length, rest = self.buffer.split(b":", 1)
        while len(rest) < int(length):
            rest += self.read_some()
        message, self.buffer = rest[:int(length)], rest[int(length):]
        return json.loads(message)

    def read_some(self):
        chunk = self.socket.recv(1 << 16)
        if not chunk:
            raise AssertionError("Firefox closed its protocol")
        return chunk

    def call(self, command, **params):
        self.next_id += 1
        body = json.dumps([0, self.next_id, command, params]).encode()
        self.socket.sendall(str(len(body)).encode() + b":" + body)
        while True:
            kind, number, error, result = self.receive()
            if kind == 1 and number == self.next_id:
                break
        if error:
            raise AssertionError(f"{command}: {error.get('error')}: {error.get('message')}")
        return result.get("value") if isinstance(result, dict) else result

    def open(self, url):
        """Navigates and waits for the load event."""
        self.call("WebDriver:Navigate", url=url)

    def evaluate(self, expression):
        """An expression's value in the page; a promise is waited for."""
        script = f"const done = arguments[arguments.length - 1]; Promise.resolve({expression}).then(done);"
        return self.call("WebDriver:ExecuteAsyncScript", script=script, args=[])

    def console(self, origin):
        """What the browser's console holds for pages from origin."""
        self.call("Marionette:SetContext", value="chrome")
        try:
            return self.call("WebDriver:ExecuteScript", script=CONSOLE_SCRIPT, args=[origin])
        finally:
            self.call("Marionette:SetContext", value="content")

    def stop(self):
        if self.socket:
            self.socket.close()
        end_process(self.process, 10)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
