"""Debian's Chromium, headless on a profile of its own, driven over the DevTools protocol: the web
build's page played with real mouse and key events, its pixels read from screenshots.

    with Session("web") as s:
        site = serve(s, "build-web/page")            # 127.0.0.1 only, on a free port
        browser = Browser(s, width=760, height=560)  # chromium started, its page target connected
        browser.navigate(site.url + "index.html")
        browser.click(300, 200)
        picture = browser.screenshot()               # a Pillow image of the viewport

The protocol's messages wake the session's waits (its socket is listened to), so a wait for a console
line or a request sleeps until something arrives. Everything the browser logs, requests and says in
its console is kept: `console`, `requests`.
"""

from __future__ import annotations

import http.server
import io
import json
import os
import select
import threading
import time
import urllib.request

import websocket
from PIL import Image

from quibdriver.session import PATIENCE, Session, fail


class Site:
    """A folder served over HTTP on 127.0.0.1, in a thread of the test; every path asked is kept."""

    def __init__(self, session: Session, folder: str):
        asked = self.asked = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def log_message(self, format, *args):
                asked.append(self.path)
                session.wake()

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        session.note(f"serving {folder} at {self.url}")

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """Chromium with one page, its DevTools connection, and what it reported."""

    def __init__(self, session: Session, width: int, height: int):
        self.session = session
        self.width, self.height = width, height
        profile = os.path.join(session.work, "chromium-profile")
        os.mkdir(profile)
        argv = ["chromium", "--headless", "--no-sandbox", "--enable-unsafe-swiftshader",
                f"--user-data-dir={profile}", "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
                f"--window-size={width},{height}", "--force-device-scale-factor=1", "--no-first-run",
                "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-extensions", "--disable-default-apps", "--mute-audio",
                "--password-store=basic", "--use-mock-keychain",
                # No name resolves: the page may reach nothing but the test's server on 127.0.0.1.
                "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "about:blank"]
        self.process = session.start("chromium", argv, lines=True)
        port_file = os.path.join(profile, "DevToolsActivePort")

        def port():
            try:
                with open(port_file, encoding="ascii") as f:
                    lines = f.read().split("\n")
            except FileNotFoundError:
                return None
            return lines[0] if len(lines) > 1 and lines[0] else None

        port = session.wait("Chromium's DevTools port", port, alive=self.process, look_again=0.1)
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=30) as answer:
            pages = [t for t in json.load(answer) if t["type"] == "page"]
        if not pages:
            fail("Chromium opened no page")
        # Chromium sends valid UTF-8; checking it in Python would cost seconds a screenshot.
        self.ws = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=30, suppress_origin=True,
                                              skip_utf8_validation=True)
        self.last_id = 0
        self.answers: dict[int, dict] = {}
        self.console: list[str] = []
        self.requests: list[str] = []
        self.events: list[tuple[str, dict]] = []
        session.listen(self.ws.sock.fileno(), self.take)
        self.call("Runtime.enable")
        self.call("Network.enable")
        self.call("Page.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)

    def close(self):
        self.session.forget(self.ws.sock.fileno())
        self.ws.close()

    # --- The protocol.

    def _receive(self):
        message = json.loads(self.ws.recv())
        if "id" in message:
            self.answers[message["id"]] = message
            return
        method, params = message["method"], message.get("params", {})
        self.events.append((method, params))
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            # A line said again and again is noted once, with the count the end of the log gives.
            if not self.console or self.console[-1] != text:
                self.session.note(f"console: {text}")
            self.console.append(text)
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            self.console.append("exception: " + details.get("exception", {}).get("description", details["text"]))
            self.session.note(f"exception: {self.console[-1]}")
        elif method == "Network.requestWillBeSent":
            self.requests.append(params["request"]["url"])

    def take(self):
        """Reads whatever messages have arrived, without waiting."""
        while select.select([self.ws.sock], [], [], 0)[0]:
            self._receive()

    def call(self, method: str, **params) -> dict:
        self.last_id += 1
        number = self.last_id
        self.ws.send(json.dumps({"id": number, "method": method, "params": params}))
        deadline = time.monotonic() + PATIENCE
        while number not in self.answers:
            if time.monotonic() > deadline:
                fail(f"Chromium did not answer {method} within {PATIENCE:.0f} s")
            self._receive()
        answer = self.answers.pop(number)
        if "error" in answer:
            fail(f"DevTools {method}: {answer['error']}")
        return answer["result"]

    def evaluate(self, expression: str, promise: bool = False):
        """The expression's value in the page; with `promise`, once the promise it gives is settled."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=promise)
        if "exceptionDetails" in result:
            fail(f"the page could not evaluate {expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def settle(self):
        """Returns once the page has run the tasks queued until now, and those they queued: what a
        program resumes in a later task (Asyncify's nested loops) has resumed."""
        self.evaluate("new Promise(done => setTimeout(() => setTimeout(done)))", promise=True)

    # --- What a player does and sees.

    def navigate(self, url: str):
        self.call("Page.navigate", url=url)

    def mouse(self, kind: str, x: float, y: float, button: str = "none", buttons: int = 0):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, buttons=buttons,
                  clickCount=1 if kind != "mouseMoved" else 0)

    def move(self, x: float, y: float, held: bool = False):
        self.mouse("mouseMoved", x, y, "left" if held else "none", 1 if held else 0)

    def press(self, x: float, y: float):
        self.move(x, y)
        self.mouse("mousePressed", x, y, "left", 1)

    def release(self, x: float, y: float):
        self.mouse("mouseReleased", x, y, "left", 0)

    def click(self, x: float, y: float):
        self.press(x, y)
        self.release(x, y)

    def key(self, key: str, code: int, text: str = ""):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=key, windowsVirtualKeyCode=code,
                      nativeVirtualKeyCode=code, **({"text": text} if text and kind == "keyDown" else {}))

    def enter(self):
        self.key("Enter", 13, "\r")

    def screenshot(self) -> Image.Image:
        import base64
        shot = self.call("Page.captureScreenshot", format="png")
        return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
